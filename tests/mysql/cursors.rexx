/* Named statements: prepare, open, execute, fetch, close, dispose. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')

call check 'lookup without connections', SQLFETCH('s1') SQLCA.INTERRM, '-22 DABREL-22: no connections open.'
call check 'prepare without connections', SQLPREPARE('s1', 'select 1'), -25
call check 'connect a', SQLCONNECT('a', user, password, db), 0
call check 'create', SQLCOMMAND('create table t (a int, b varchar(10))'), 0
call check 'fill', SQLCOMMAND("insert into t values (1, 'one'), (2, 'two'), (3, 'three'), (4, NULL)") SQLCOMMIT(), '0 0'

/* The server sees the text only when the statement runs. */
call check 'bad sql prepared', SQLPREPARE('bad', 'selct 1'), 0
call check 'bad sql opened', SQLOPEN('bad'), -1
call check 'server complaint', (pos('SQL syntax', SQLCA.SQLERRM) > 0) SQLCA.SQLTEXT, '1 selct 1'
call check 'name omitted', SQLPREPARE('', 'select 1') SQLCA.INTCODE, '-18 -18'
call check 'prepare one argument', Call40("SQLPREPARE('x')"), 'SYNTAX 40'

/* Open and fetch one row at a time. */
call check 'prepare', SQLPREPARE('s1', 'select a, b from t order by a'), 0
call check 'fetch before open', SQLFETCH('s1') SQLCA.INTERRM, '-26 DABREL-26: statement "S1" has not been OPENed or EXECUTEd'
call check 'open', SQLOPEN('s1') SQLCA.ROWCOUNT, '0 4'
call check 'fetch', SQLFETCH('s1') s1.a s1.b SQLCA.ROWCOUNT, '1 1 one 1'

/* Batches: counted from 1 on each call; 0 and negative counts take the rest. */
call check 'plus two', SQLFETCH('s1', '+2') s1.a.0 s1.a.1 s1.b.2, '2 2 2 three'
call check 'ten on one left', SQLFETCH('s1', 10) s1.a.0 s1.a.1 SQLCA.ROWCOUNT, '1 1 4 1'
call check 'at the end', SQLFETCH('s1') SQLFETCH('s1', 5) s1.a.0, '0 0 0'
call check 'rewind by open', SQLOPEN('s1') SQLFETCH('s1', 10) s1.a.0 s1.a.3, '0 4 4 3'
call check 'zero means all', SQLOPEN('s1') SQLFETCH('s1', 0) s1.a.0, '0 4 4'
call check 'minus one means all', SQLOPEN('s1') SQLFETCH('s1', '-1') s1.b.4, '0 4 '
call check 'blank in count', SQLFETCH('s1', ' 2') SQLCA.INTERRM, '-14 DABREL-14: <num-rows> is not a valid integer.'
call check 'word as count', SQLFETCH('s1', 'two'), -14
call check 'three on three', SQLOPEN('s1') SQLFETCH('s1') SQLFETCH('s1', 10) s1.a.0, '0 1 3 3'
call check 'fetch three arguments', Call40("SQLFETCH('s1', 1, 2)"), 'SYNTAX 40'

/* Values cross whole, NUL bytes included, one row or a batch at a time. */
call check 'nul in fetch', SQLPREPARE('z', "select unhex('610062') as z") SQLOPEN('z') SQLFETCH('z') c2x(z.z),,
  '0 0 1 610062'
call check 'nul in batch', SQLOPEN('z') SQLFETCH('z', 5) c2x(z.z.1), '0 1 610062'

/* Close and open again. */
call check 'close', SQLCLOSE('s1'), 0
call check 'fetch after close', SQLFETCH('s1'), -26
call check 'open after close', SQLOPEN('s1') SQLFETCH('s1') s1.a, '0 1 1'

/* Prepared again under the same name: the old rows go with the old text. */
call check 'prepare over', SQLPREPARE('s1', 'select b from t where a = 2'), 0
call check 'old rows gone', SQLFETCH('s1'), -26
call check 'new text', SQLOPEN('s1') SQLFETCH('s1') s1.b, '0 1 two'

/* Statements without result columns. */
call check 'prepare update', SQLPREPARE('u', "update t set b = 'x' where a > 1"), 0
call check 'open update', SQLOPEN('u') SQLCA.INTERRM, '-13 DABREL-13: statement "U" is not a query.'
call check 'open runs it anyway', SQLCOMMAND("select a from t where b = 'x'") SQL..A.0, '0 3'
call check 'execute update', SQLPREPARE('u', 'update t set a = a + 100 where a = 4') SQLEXECUTE('u') SQLCA.ROWCOUNT,,
  '0 0 1'
call check 'execute again', SQLEXECUTE('u') SQLCA.ROWCOUNT, '0 0'
call check 'execute a query', SQLPREPARE('q', 'select a from t') SQLEXECUTE('q') SQLCA.ROWCOUNT, '0 0 4'
call check 'executed rows kept', SQLFETCH('q'), 1
call check 'execute no name', Call40("SQLEXECUTE()"), 'SYNTAX 40'

/* Dispose. */
call check 'dispose', SQLDISPOSE('q'), 0
call check 'disposed', SQLFETCH('q') SQLCA.INTERRM, '-24 DABREL-24: statement "Q" does not exist'
call check 'dispose unknown', SQLDISPOSE('nosuch') SQLCA.INTERRM, '-24 DABREL-24: statement "NOSUCH" does not exist'
call check 'name omitted in lookup', SQLCLOSE(''), -23

/* Statement names are shared by all connections; a statement runs on the
   current connection, and its kept rows need none. */
call check 'a id', SQLCOMMAND('ida', 'select connection_id() as id'), 0
call check 'prepare on a', SQLPREPARE('who', 'select connection_id() as id'), 0
call check 'connect b', SQLCONNECT('b', user, password, db), 0
call check 'b id', SQLCOMMAND('idb', 'select connection_id() as id'), 0
call check 'runs on b', SQLOPEN('who') SQLFETCH('who') (who.id = idb.id.1), '0 1 1'
call check 'back to a', SQLDEFAULT('a') SQLOPEN('who') SQLFETCH('who') (who.id = ida.id.1), '0 0 1 1'
call check 'keep rows of s1', SQLOPEN('s1'), 0
call check 'x on a', SQLPREPARE('x', 'select 1 as v'), 0
call check 'x on b', SQLDEFAULT('b') SQLPREPARE('x', 'select 2 as v'), '0 0'
call check 'one x', SQLDISCONNECT('a') SQLDEFAULT('b') SQLOPEN('x') SQLFETCH('x') x.v, '0 0 0 1 2'
call check 'a took its statements', SQLFETCH('s1'), -24
call check 'kept on b', SQLPREPARE('k', 'select a from t order by a') SQLOPEN('k'), '0 0'
call check 'connect c', SQLCONNECT('c', user, password, db), 0
call check 'none current', SQLDISCONNECT('c') SQLDEFAULT(), '0 '
call check 'fetch needs no current', SQLFETCH('k') k.a, '1 1'
call check 'open needs a current', SQLOPEN('k'), -25
call check 'done', SQLDISCONNECT('b'), 0
exit 0
