/* Cursors as scripts use them: opened again with new values, at their end,
   after a failed run, and after the schema under them changed. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'cursors.db'), 0
call check 'create', LITECOMMAND('create table t(n integer)'), 0
call check 'fill', LITECOMMAND('with r(n) as (select 1 union all select n + 1 from r where n < 249)',
  'insert into t select n from r') LITECA.ROWCOUNT, '0 249'

/* Opening again starts afresh with the values given: while reading, at the
   end, after a close, after a failure. */
call check 'prepare', LITEPREPARE('q', 'select n from t where n > ? order by n'), 0
call check 'open', LITEOPEN('q', 'INTEGER', 10) LITEFETCH('q') q.n, '0 1 11'
call check 'open while reading', LITEOPEN('q', 'INTEGER', 20) LITEFETCH('q') q.n, '0 1 21'
call check 'open a third time', LITEOPEN('q', 'INTEGER', 30) LITEFETCH('q') q.n, '0 1 31'
call check 'to the end', LITEFETCH('q', 0), 218
call check 'open at the end', LITEOPEN('q', 'INTEGER', 247) LITEFETCH('q', 9) q.n.1 q.n.2, '0 2 248 249'
call check 'close', LITECLOSE('q') LITEFETCH('q'), '0 -26'
call check 'open after close', LITEOPEN('q', 'INTEGER', 100) LITEFETCH('q') q.n, '0 1 101'
call check 'failed open', LITEOPEN('q', 'NOSUCHTYPE', 1), -64
call check 'refused until opened', LITEFETCH('q'), -26
call check 'open after the failure', LITEOPEN('q', 'INTEGER', 200) LITEFETCH('q') q.n, '0 1 201'

/* The end stays the end until the statement is opened again. */
call check 'prepare all', LITEPREPARE('a', 'select n from t order by n'), 0
call check 'open all', LITEOPEN('a'), 0
batches = ''
do 6 until got = 0
  got = LITEFETCH('a', 100)
  batches = batches got
end
call check 'batches', batches, ' 100 100 49 0'
call check 'still the end', LITEFETCH('a') LITEFETCH('a', 5) a.n.0 LITECA.ROWCOUNT, '0 0 0 0'
call check 'opened again', LITEOPEN('a') LITEFETCH('a') a.n, '0 1 1'
call check 'single rows', LITEPREPARE('one', 'select n from t where n > 247 order by n'),
  LITEFETCH('one') LITEFETCH('one') LITEFETCH('one') LITEFETCH('one') one.n, '0 1 1 0 0 249'

/* A failed run leaves the statement usable: a constraint, then good values. */
call check 'unique', LITECOMMAND('create table u(k integer primary key, v text)'), 0
call check 'prepare insert', LITEPREPARE('ins', 'insert into u values(?, ?)'), 0
call check 'first', LITEEXECUTE('ins', 'INTEGER', 1, 'TEXT', 'one'), 0
call check 'duplicate', LITEEXECUTE('ins', 'INTEGER', 1, 'TEXT', 'again') LITECA.SQLERRM,,
  '-1 UNIQUE constraint failed: u.k'
call check 'runs again', LITEEXECUTE('ins', 'INTEGER', 2, 'TEXT', 'two') LITECA.ROWCOUNT, '0 1'
call check 'two rows', LITECOMMAND('select group_concat(v) as v from u') lite..v.1, '0 one,two'
call check 'fewer values than placemarkers', LITEEXECUTE('ins', 'INTEGER', 3), -61
call check 'more values than placemarkers', LITEEXECUTE('ins', 'INTEGER', 3, 'TEXT', 'x', 'TEXT', 'y'), -61
call check 'runs after both', LITEEXECUTE('ins', 'INTEGER', 3, 'TEXT', 'three'), 0
call check 'a failed step of a query', LITEPREPARE('ov', 'select abs(-9223372036854775807 - ?) as v'),
  LITEOPEN('ov', 'INTEGER', 1) LITEFETCH('ov') LITECA.SQLERRM, '0 0 -1 integer overflow'
call check 'refused after it', LITEFETCH('ov'), -26
call check 'opened with another value', LITEOPEN('ov', 'INTEGER', 0) LITEFETCH('ov') ov.v, '0 1 9223372036854775807'

/* Names follow the columns when the engine prepares a statement again by
   itself: the schema changed in this process, or in another one. (Cursors
   still reading keep the tables from being changed.) */
call check 'readers closed', LITECLOSE('q') LITECLOSE('a') LITECLOSE('ov'), '0 0 0'
call check 'people', LITECOMMAND('create table p(name text, salary integer)'),
  LITECOMMAND("insert into p values('Ann', 5000)"), '0 0'
call check 'prepare star', LITEPREPARE('s', 'select * from p'), 0
call check 'as created', LITEOPEN('s') LITEFETCH('s') s.name s.salary LITECLOSE('s'), '0 1 Ann 5000 0'
call check 'rebuilt', LITECOMMAND('drop table p; create table p(salary integer, name text, dept text);',
  "insert into p values(6000, 'Bob', 'ops')") LITECA.SQLERRM, '0 '
drop s.name s.salary s.dept
call check 'new order and count', LITEOPEN('s') LITEFETCH('s') s.name s.salary s.dept, '0 1 Bob 6000 ops'
call check 'batch names', LITEOPEN('s') LITEFETCH('s', 5) s.dept.1 s.dept.0 s.name.0, '0 1 ops 1 1'
call check 'at its end', LITEFETCH('s'), 0
address system "sqlite3 cursors.db ""drop table p; create table p(id integer, name text);",
  "insert into p values(7, 'Cy')"""
call check 'other process', rc, 0
drop s.name s.id
call check 'changed elsewhere', LITEOPEN('s') LITEFETCH('s') s.id s.name, '0 1 7 Cy'
call check 'before its first open', LITEPREPARE('s2', 'select * from p') LITECOMMAND('alter table p add column z'),
  LITEFETCH('s2') s2.id '['s2.z']', '0 0 1 7 []'
exit 0
