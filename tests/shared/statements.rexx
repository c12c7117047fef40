/* Named statements: prepare, open, execute, fetch, close, dispose, their
   states and counts, and statements of connections that are not current.
   Where the engines differ: SQLite compiles a statement at PREPARE, on the
   connection current then, and a query can be fetched straight after it;
   the servers see the text only when it runs, on the connection current
   then, and a statement must be opened or executed first. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
call check 'lookup without connections', SQLFETCH('s1') SQLCA.INTERRM, '-22 DABREL-22: no connections open.'
call check 'prepare without connections', SQLPREPARE('s1', 'select 1'), -25
call check 'connect a', TestConnect('a'), 0
call check 'create', SQLCOMMAND('create table t (a int, b varchar(10))'), 0
call check 'fill', SQLCOMMAND("insert into t values (1, 'one'), (2, 'two'), (3, 'three'), (4, NULL)"), 0
call check 'constraint', SQLCOMMAND('create unique index ta on t (a)'), 0
if backend \= 'sqlite' then call check 'committed', SQLCOMMIT(), 0

/* Argument counts. */
calls = "SQLPREPARE('s1')|SQLPREPARE('s1', 'x', 'y')|SQLOPEN()|SQLEXECUTE()|SQLFETCH()|" ||,
  "SQLFETCH('s1', 1, 2)|SQLCLOSE()|SQLCLOSE('a', 'b')|SQLDISPOSE()|SQLDISPOSE('a', 'b')|" ||,
  "SQLDESCRIBE()|SQLDESCRIBE('a', 'b', 'c')"
do while calls \== ''
  parse var calls callText '|' calls
  call check callText, Call40(callText), 'SYNTAX 40'
end

/* Names: omitted, unknown. */
call check 'name omitted', SQLPREPARE('', 'select 1') SQLCA.INTCODE SQLCA.INTERRM,,
  '-18 -18 DABREL-18: statement name omitted or null'
lookups = 'SQLOPEN SQLEXECUTE SQLFETCH SQLCLOSE SQLDISPOSE SQLDESCRIBE'
do idx = 1 to words(lookups)
  func = word(lookups, idx)
  interpret 'got =' func"('')"
  call check func 'name omitted', got SQLCA.INTERRM, '-23 DABREL-23: statement name omitted or null'
  interpret 'got =' func"('nosuch')"
  call check func 'unknown', got SQLCA.INTERRM, '-24 DABREL-24: statement "NOSUCH" does not exist'
end

/* A text the engine refuses: SQLite at PREPARE, the servers when it runs;
   either way the statement stays registered, not opened. */
call check 'bad sql prepared', SQLPREPARE('bad', 'selct 1'), Per('sqlite', -1, '*', 0)
if backend = 'sqlite' then call check 'bad sql message', SQLCA.SQLERRM SQLCA.SQLTEXT, 'near "selct": syntax error selct 1'
else do
  call check 'bad sql opened', SQLOPEN('bad'), -1
  message = SQLCA.SQLERRM
  if backend = 'mysql' then message = pos('SQL syntax', message) > 0
  call check 'server complaint', message SQLCA.SQLTEXT, Per('mysql', 1, 'pg', 'syntax error at or near "selct"') 'selct 1'
  if backend = 'pg' then call SQLROLLBACK
end
call check 'bad stays registered', SQLFETCH('bad') SQLCA.INTERRM,,
  '-26 DABREL-26: statement "BAD" has not been OPENed or EXECUTEd'

/* Open and fetch one row at a time; a query is fetched straight after
   PREPARE only in SQLite. OPEN's ROWCOUNT is the rows MySQL holds on the
   client; the others read as they fetch. */
call check 'prepare', SQLPREPARE('s1', 'select a, b from t order by a'), 0
call check 'fetch before open', SQLFETCH('s1') SQLCA.INTERRM,,
  Per('sqlite', '1 ', '*', '-26 DABREL-26: statement "S1" has not been OPENed or EXECUTEd')
call check 'open', SQLOPEN('s1') SQLCA.ROWCOUNT, '0' Per('mysql', 4, '*', 0)
call check 'fetch', SQLFETCH('s1') s1.a s1.b SQLCA.ROWCOUNT, '1 1 one 1'
call check 'fetch 2', SQLFETCH('s1') s1.a, '1 2'
call check 'fetch 3', SQLFETCH('s1') s1.a, '1 3'
drop s1.a
call check 'fetch 4', SQLFETCH('s1') s1.a '['s1.b']', '1 4 []'
drop s1.a
call check 'at the end of single rows', SQLFETCH('s1') SQLCA.ROWCOUNT symbol('S1.A'), '0 0 LIT'

/* Batches: counted from 1 on each call; 0 takes the rest. The count is
   decimal digits only in SQLite; the servers' may carry a sign, and a
   negative count takes the rest. */
call check 'ten on four', SQLOPEN('s1') SQLFETCH('s1', '10'), '0 4'
call check 'batch rows', s1.a.1 s1.b.1 s1.a.3 s1.b.3 s1.a.0 s1.b.0 SQLCA.ROWCOUNT, '1 one 3 three 4 4 4'
call check 'two', SQLOPEN('s1') SQLFETCH('s1', 2) s1.a.1 s1.a.2 s1.a.0, '0 2 1 2 2'
call check 'renumbered from 1', SQLFETCH('s1', 1) s1.a.1 s1.a.0, '1 3 1'
call check 'plus two', SQLOPEN('s1') SQLFETCH('s1', '+2') s1.a.0 s1.a.1 s1.b.2,,
  Per('sqlite', '0 -14 1 3 two', '*', '0 2 2 1 two')
call check 'ten on the rest', SQLFETCH('s1', 10) s1.a.0 s1.a.1 SQLCA.ROWCOUNT, Per('sqlite', '4 4 1 4', '*', '2 2 3 2')
call check 'at the end', SQLFETCH('s1') SQLFETCH('s1', 5) s1.a.0, '0 0 0'
call check 'rewind by open', SQLOPEN('s1') SQLFETCH('s1', 10) s1.a.0 s1.a.3, '0 4 4 3'
call check 'zero means all', SQLOPEN('s1') SQLFETCH('s1', 0) s1.a.0, '0 4 4'
call check 'minus one', SQLOPEN('s1') SQLFETCH('s1', '-1') s1.b.4, Per('sqlite', '0 -14 ', '*', '0 4 ')
bad = '-1|+3| 3|3 |x|1.5|99999999999'
do while bad \== ''
  parse var bad count '|' bad
  refused = backend = 'sqlite' | count \== strip(count) | verify(count, '+-0123456789') > 0
  call check 'count ['count']', SQLOPEN('s1') (SQLFETCH('s1', count) = -14), '0' refused
end
call check 'count text', SQLFETCH('s1', 'two') SQLCA.INTERRM, '-14 DABREL-14: <num-rows> is not a valid integer.'
call check 'three on three', SQLOPEN('s1') SQLFETCH('s1') SQLFETCH('s1', 10) s1.a.0, '0 1 3 3'
call check 'no rowlimit for batches', SQLVARIABLE('ROWLIMIT', 1) SQLOPEN('s1') SQLFETCH('s1', 0),
  SQLVARIABLE('ROWLIMIT', 0), '0 0 4 0'

/* Values cross whole, NUL bytes included, one row or a batch at a time. */
bytes = Per('sqlite', "x'610062'", 'mysql', "unhex('610062')", 'pg', "'\x610062'::bytea")
call check 'nul in fetch', SQLPREPARE('z', 'select' bytes 'as z') SQLOPEN('z') SQLFETCH('z') c2x(z.z), '0 0 1 610062'
call check 'nul in batch', SQLOPEN('z') SQLFETCH('z', 5) c2x(z.z.1), '0 1 610062'

/* Close and open again; opened again with new values while reading, it
   starts afresh. */
call check 'close', SQLCLOSE('s1'), 0
call check 'fetch after close', SQLFETCH('s1'), -26
call check 'open after close', SQLOPEN('s1') SQLFETCH('s1') s1.a, '0 1 1'
call check 'close again', SQLCLOSE('s1') SQLOPEN('s1'), '0 0'
call check 'prepare reading', SQLPREPARE('rd', Marked('select a from t where a > ? order by a')), 0
call check 'open with value', SQLOPEN('rd', 'INT', 1) SQLFETCH('rd') rd.a, '0 1 2'
call check 'values while reading', SQLOPEN('rd', 'INT', 0) SQLFETCH('rd') rd.a, '0 1 1'
call check 'open without values while reading', SQLPREPARE('rd', 'select a from t order by a') SQLOPEN('rd'),
  SQLFETCH('rd') SQLOPEN('rd') SQLFETCH('rd') rd.a, '0 0 1 0 1 1'

/* Prepared again under the same name: the old rows go with the old text. */
call check 'prepare over', SQLPREPARE('s1', 'select b from t where a = 2'), 0
call check 'old rows gone', SQLFETCH('s1') s1.b,,
  Per('sqlite', '1 two', '*', '-26 one')
call check 'new text', SQLOPEN('s1') SQLFETCH('s1') s1.b, '0 1 two'

/* Statements without result columns: OPEN refuses them (the servers run
   them first), EXECUTE runs them again and again; EXECUTE of a query holds
   its rows. */
call check 'prepare update', SQLPREPARE('u', "update t set b = 'x' where a > 1"), 0
call check 'open update', SQLOPEN('u') SQLCA.INTERRM, '-13 DABREL-13: statement "U" is not a query.'
call check 'open runs it anyway', SQLCOMMAND("select a from t where b = 'x'") SQL..A.0, '0' Per('sqlite', 0, '*', 3)
call check 'execute update', SQLPREPARE('u', 'update t set a = a + 100 where a = 4') SQLEXECUTE('u') SQLCA.ROWCOUNT,,
  '0 0 1'
call check 'execute again', SQLEXECUTE('u') SQLCA.ROWCOUNT, '0 0'
call check 'a bare value is unpaired', SQLEXECUTE('u', 1), -62
/* MySQL counts the rows an UPDATE changed, the others those it found. */
call check 'execute with values', SQLPREPARE('uv', Marked('update t set b = b where a >= ?')),
  SQLEXECUTE('uv', 'INT', 1) SQLCA.ROWCOUNT SQLEXECUTE('uv', 'INT', 3) SQLCA.ROWCOUNT,,
  Per('mysql', '0 0 0 0 0', '*', '0 0 4 0 2')
call check 'still runs after that', SQLEXECUTE('u') SQLCA.ROWCOUNT, '0 0'
call check 'execute a query', SQLPREPARE('q', 'select a from t order by a') SQLEXECUTE('q') SQLCA.ROWCOUNT, '0 0 4'
call check 'executed rows kept', SQLFETCH('q') q.a, '1 1'
call check 'execute fails', SQLPREPARE('ins', Marked('insert into t values (?, ?)')),
  SQLEXECUTE('ins', 'INT', 1, 'TEXT', 'dup'), '0 -1'
call check 'execute failure text', SQLCA.SQLTEXT, Marked('insert into t values (?, ?)')
call check 'execute message', SQLCA.SQLERRM, Per('sqlite', 'UNIQUE constraint failed: t.a',,
  'mysql', "Duplicate entry '1' for key 'ta'", 'pg', 'duplicate key value violates unique constraint "ta"')
call check 'no fetch of it after the failure', SQLFETCH('ins'), Per('sqlite', -13, '*', -26)
if backend = 'pg' then call SQLROLLBACK

/* Variables named after a statement whose name has a blank cannot be set. */
call check 'row variable', SQLPREPARE('b v', 'select 1 as a') SQLOPEN('b v') SQLFETCH('b v') SQLCA.INTERRM,,
  '0 0 -16 DABREL-16: unable to set REXX variable'
call check 'batch row variable', SQLPREPARE('b v', 'select 1 as a') SQLOPEN('b v') SQLFETCH('b v', 1), '0 0 -16'
call check 'batch count variable', SQLPREPARE('b v', 'select 1 as a where 1 = 0') SQLOPEN('b v') SQLFETCH('b v', 1),,
  '0 0 -16'
call check 'count variable reports nothing', SQLCA.INTCODE, 0

/* Dispose; GETDATA does nothing, not even clear the status stem. */
call check 'dispose', SQLDISPOSE('q'), 0
call check 'disposed', SQLFETCH('q') SQLCA.INTERRM, '-24 DABREL-24: statement "Q" does not exist'
call check 'getdata', SQLGETDATA('q', 1) SQLCA.INTCODE, '0 -24'
call check 'name omitted in lookup', SQLCLOSE(''), -23

/* Statement names are shared by all connections. A statement runs on the
   connection current when it was prepared, in MySQL on the one current when
   it runs; its kept rows need none. Each connection
   tells itself by a temporary table of its own. */
call check 'a knows itself', SQLCOMMAND('create temporary table me (id varchar(1))'),
  SQLCOMMAND("insert into me values ('a')"), '0 0'
call check 'prepare on a', SQLPREPARE('who', 'select id from me'), 0
call check 'connect b', TestConnect('b'), 0
call check 'b knows itself', SQLCOMMAND('create temporary table me (id varchar(1))'),
  SQLCOMMAND("insert into me values ('b')"), '0 0'
call check 'runs on', SQLOPEN('who') SQLFETCH('who') who.id, '0 1' Per('mysql', 'b', '*', 'a')
call check 'back to a', SQLDEFAULT('a') SQLOPEN('who') SQLFETCH('who') who.id, '0 0 1 a'
call check 'keep rows of s1', SQLOPEN('s1'), 0
call check 'x on a', SQLPREPARE('x', 'select 1 as v'), 0
call check 'x on b', SQLDEFAULT('b') SQLPREPARE('x', 'select 2 as v'), '0 0'
call check 'one x', SQLDISCONNECT('a') SQLDEFAULT('b') SQLOPEN('x') SQLFETCH('x') x.v, '0 0 0 1 2'
call check 'a took its statements', SQLFETCH('s1'), -24
call check 'kept on b', SQLPREPARE('k', 'select a from t order by a') SQLOPEN('k'), '0 0'
call check 'connect c', TestConnect('c'), 0
call check 'none current', SQLDISCONNECT('c') SQLDEFAULT(), '0 '
call check 'fetch needs no current', SQLFETCH('k') k.a, '1 1'
call check 'open needs a current', SQLOPEN('k'), -25
call check 'done', SQLDISCONNECT('b'), 0
call check 'none left', SQLFETCH('k'), -22
exit 0
