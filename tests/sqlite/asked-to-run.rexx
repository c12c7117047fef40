/* Nothing runs that was not asked to run: FETCH of a change, bind values in
   a text of several statements, one-word texts, AUTOCOMMIT with the
   script's own transaction. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'asked.db'), 0
call check 'create', LITECOMMAND('create table t(n integer); create table a(x); create table b(x, y)'), 0

/* FETCH runs no statement without result columns, before or after EXECUTE,
   and never makes a change that EXECUTE made already. */
call check 'prepare an insert', LITEPREPARE('i', 'insert into t values(1)'), 0
call check 'fetch it', LITEFETCH('i') LITEFETCH('i', 5) LITECA.INTERRM, '-13 -13 DABREL-13: statement "I" is not a query.'
call check 'nothing inserted', Rows('t'), 0
call check 'execute it', LITEEXECUTE('i') LITECA.ROWCOUNT, '0 1'
call check 'fetch after it', LITEFETCH('i') Rows('t'), '-13 1'
call check 'a delete', LITEPREPARE('d', 'delete from t') LITEFETCH('d') Rows('t'), '0 -13 1'
call check 'update returning', LITEPREPARE('u', 'update t set n = n + 1 returning n') LITEEXECUTE('u'),
  LITECA.ROWCOUNT, '0 0 1'
call check 'made once', LITEFETCH('u') LITEFETCH('u', 3) Sum(), '0 0 2'
call check 'not before it is opened', LITEPREPARE('u', 'update t set n = n + 1 returning n') LITEFETCH('u') Sum(),,
  '0 -26 2'
call check 'opened, fetched once', LITEOPEN('u') LITEFETCH('u') u.n LITEFETCH('u') Sum(), '0 1 3 0 3'
call check 'a query needs no opening', LITEPREPARE('q', 'select n from t') LITEFETCH('q') q.n, '0 1 3'
call check 'executed, read from its start', LITEEXECUTE('q') LITECA.ROWCOUNT LITEFETCH('q') q.n, '0 1 1 3'

/* Bind values go to the first statement; a placemarker after it is refused
   before anything runs, and no placemarker binds NULL. */
call check 'second statement with a placemarker',,
  LITECOMMAND(, 'insert into a values(?); insert into b values(?, 4)', 'INTEGER', 1), -61
call check 'its message', LITECA.INTERRM,,
  'DABREL-61: statement 2 of the text has placemarkers; bind values go to the first statement only:',
  'insert into b values(?, 4)'
call check 'nothing ran', Rows('a') Rows('b'), '0 0'
cases = "insert into a values(1); select :n as n~2",
  "|insert into a values(1); -- a comment\n select @v~2",
  "|insert into a values(1);; insert into b values(1, $x)~2",
  "|insert into a values(1); insert into a values(2); select ?3~3",
  "|insert into a values(1); select #n as n~2",
  "|insert into a values(1); select 1 as n; select :n::m(x) as m~3"
do while cases \= ''
  parse var cases text '~' number '|' cases
  text = changestr('\n', strip(text), '0a'x)
  call check text, LITECOMMAND(, text, 'INTEGER', 1) word(LITECA.INTERRM, 3), -61 strip(number)
end
call check 'nothing of them ran', Rows('a'), 0
cases = "insert into a values('?'); select 1 as n",
  "|insert into a values(1); select 1 as "":n""",
  "|insert into a values(1); select 1 as n -- ?",
  "|insert into a values(1); select 1 as n /* :a */",
  "|insert into a values(1); select 1 as [@v]",
  "|insert into a values(1); select 1 as n$1"
do while cases \= ''
  parse var cases text '|' cases
  call check strip(text), LITECOMMAND(strip(text)), 0
end
call check 'all of them ran', Rows('a'), 6
/* A placemarker is one token whatever it holds, as the engine reads it: the
   "(...)" after its name may hold a ";". What is shown of a statement that
   fails starts with it, after any empty statement before it. */
call check 'a ; in a placemarker', LITECOMMAND('r', 'select $a(;) as p, ? as q', 'INTEGER', 5, 'INTEGER', 6),
  r.p.1 r.q.1, '0 5 6'
call check 'after an empty statement', LITECOMMAND('select 1;; select nosuch') LITECA.SQLTEXT, '-1 select nosuch'
call check 'a trigger body is one statement', LITECOMMAND(, "create trigger tb after insert on b begin",
  "insert into a values(new.x); insert into a values(new.y); end; insert into b values(?, 5)", 'INTEGER', 7), -61
call check 'first statement without its values', LITECOMMAND('insert into b values(?, ?)') LITECA.INTERRM,,
  '-61 DABREL-61: 0 bind variables passed. 2 expected.'
call check 'no NULLs stored', Rows('b'), 0

/* A word that the engine prepares is a statement; any other word names a
   table; any white space separates words. */
call check 'begin', LITEPREPARE('w', 'BEGIN') LITEEXECUTE('w'), '0 0'
call check 'insert in it', LITECOMMAND('insert into t values(10)') Rows('t'), '0 2'
call check 'rollback', LITEPREPARE('w', 'ROLLBACK') LITEEXECUTE('w') Rows('t'), '0 0 1'
call check 'no transaction left', LITEROLLBACK(), -1
words = 'VACUUM ANALYZE REINDEX COMMIT; END'
do i = 1 to words(words)
  call check word(words, i), LITEPREPARE('w', word(words, i)) LITEOPEN('w') LITEDESCRIBE('w'), '0 -13 0'
end
call check 'a table', LITEPREPARE('w', 't') LITEDESCRIBE('w') w.column.name.1, '0 1 n'
call check 'one word per line', LITEPREPARE('w', 'select'||'0a'x||'n'||'0a'x||'from'||'09'x||'t') LITEFETCH('w') w.n,,
  '0 1 3'

/* AUTOCOMMIT commits nothing of the script's own transaction. */
call check 'autocommit on', LITEVARIABLE('AUTOCOMMIT', 1), 0
call check 'begin', LITECOMMAND('begin') LITECOMMAND('insert into t values(20)'), '0 0'
call check 'rolled back', LITEROLLBACK() Rows('t'), '0 1'
call check 'in one text', LITECOMMAND('begin; insert into t values(21); insert into t values(22)') LITEROLLBACK(),
  Rows('t'), '0 0 1'
call check 'prepared', LITEPREPARE('ins', 'insert into t values(?)') LITECOMMAND('begin'),
  LITEEXECUTE('ins', 'INTEGER', 23) LITEEXECUTE('ins', 'INTEGER', 24) LITEROLLBACK() Rows('t'), '0 0 0 0 0 1'
call check 'savepoint', LITECOMMAND('savepoint s') LITECOMMAND('insert into t values(25)'),
  LITECOMMAND('rollback to s') LITECOMMAND('release s') Rows('t'), '0 0 0 0 1'
call check 'committed by the script', LITECOMMAND('begin') LITECOMMAND('insert into t values(26)') LITECOMMIT(),
  LITEROLLBACK() Rows('t'), '0 0 0 -1 2'

/* A deferred foreign key: the transaction stays open for the script to mend. */
call check 'keys', LITECOMMAND('pragma foreign_keys = on'),
  LITECOMMAND('create table parent(id integer primary key)'),
  LITECOMMAND('create table child(pid integer references parent(id) deferrable initially deferred)'), '0 0 0'
call check 'orphan', LITECOMMAND('begin') LITECOMMAND('insert into child values(5)') LITECA.SQLCODE, '0 0 0'
call check 'commit refused', LITECOMMIT() LITECA.SQLERRM, '-1 FOREIGN KEY constraint failed'
call check 'mended', LITECOMMAND('insert into parent values(5)') LITECOMMIT() Rows('child'), '0 0 1'
exit 0

Rows: procedure expose LITECA.
  call LITECOMMAND 'rows', 'select count(*) as n from' arg(1)
  return rows.n.1

Sum: procedure expose LITECA.
  call LITECOMMAND 'sum', 'select coalesce(sum(n), 0) as s from t'
  return sum.s.1
