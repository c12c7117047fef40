/* Named statements and cursors: rows held from an execution, cursors whose
   rows stay on the server, other statements while a cursor is open, cursors
   across commit and rollback, bind values in a cursor's query. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT(, user, password, db), 0
call check 'rows', PGCOMMAND('create table t as select g as n, md5(g::text) as h from generate_series(1, 2500) g'),
  PGCOMMIT(), '0 0'

/* A cursor: one row, batches across the server's batches, all the rest. */
call check 'prepare', PGPREPARE('c', 'select n, h from t where n > $1 order by n'), 0
call check 'open', PGOPEN('c', 'INT', 0) PGCA.ROWCOUNT, '0 0'
call check 'one row', PGFETCH('c') c.n c.h PGCA.ROWCOUNT, '1 1 c4ca4238a0b923820dcc509a6f75849b 1'
call check 'a batch', PGFETCH('c', 1200) c.n.0 c.n.1 c.n.1200 PGCA.ROWCOUNT, '1200 1200 2 1201 1200'
call check 'between fetches', PGCOMMAND('s', 'select count(*) as k from t') s.k.1, '0 2500'
call check 'the rest', PGFETCH('c', 0) c.n.0 c.n.1 c.n.1299 symbol('c.n.1300'), '1299 1299 1202 2500 LIT'
call check 'at the end', PGFETCH('c') PGFETCH('c', 5) c.n.0, '0 0 0'
call check 'closed', PGCLOSE('c') PGFETCH('c') PGCA.INTCODE, '0 -26 -26'
call check 'open again', PGOPEN('c', 'INT', 2490) PGFETCH('c', 0) c.n.1 c.n.10, '0 10 2491 2500'
call check 'fetch count', PGFETCH('c', 'x') PGCA.INTERRM, '-14 DABREL-14: <num-rows> is not a valid integer.'

/* Two cursors at once on one connection, and a commit between fetches: the
   cursors go on. A rollback ends the cursors opened in its transaction,
   with the rows they held. */
call check 'second', PGPREPARE('d', 'select n from t order by n desc') PGOPEN('c', 'INT', 0) PGOPEN('d'), '0 0 0'
call check 'interleaved', PGFETCH('c') c.n PGFETCH('d') d.n PGFETCH('c') c.n, '1 1 1 2500 1 2'
call check 'commit', PGCOMMIT() PGFETCH('c') c.n PGFETCH('d') d.n, '0 1 3 1 2499'
call check 'rollback', PGOPEN('d') PGFETCH('d') d.n PGROLLBACK(), '0 1 2500 0'
call check 'opened before the commit', PGFETCH('c', 1500) c.n.1500, '1500 1503'
call check 'opened after', PGFETCH('d') PGCA.INTERRM, '-26 DABREL-26: statement "D" has not been OPENed or EXECUTEd'
call check 'no server cursor left behind', PGCOMMAND('s', 'select count(*) as k from pg_cursors') s.k.1, '0 1'
call check 'close', PGCLOSE('c') PGCOMMAND('s', 'select count(*) as k from pg_cursors') s.k.1, '0 0 0'

/* With AUTOCOMMIT 1 the cursor is declared in a transaction of its own and
   outlives it. */
call check 'autocommit', PGVARIABLE('AUTOCOMMIT', 1) PGOPEN('c', 'INT', 2000), '0 0'
call check 'change between fetches', PGFETCH('c') c.n PGCOMMAND('delete from t where n > 2400') PGFETCH('c', 0) c.n.0,,
  '1 2001 0 499 499'
call check 'autocommit off', PGVARIABLE('AUTOCOMMIT', 0), 0

/* Every query streams through a cursor, a WITH query too, but one whose
   list changes data, which the server declares no cursor for; the cursor is
   held past a commit (WITH HOLD) unless its query locks rows. */
call check 'rows again', PGCLOSE('c') PGCOMMAND('insert into t select g, md5(g::text) from generate_series(2401, 2500) g'),
  PGCOMMIT(), '0 0 0'
cursors = "select count(*) as k, bool_and(is_holdable) as h from pg_cursors where name like 'pelmar%'"
forms = 'with x as (select n from t) select n from x order by n~1 t' ||,
  '|WITH RECURSIVE r(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM r WHERE n < 2500) SELECT n FROM r~1 t' ||,
  '|(select n from t order by n)~1 t' ||,
  '|select n from t order by n for update~1 f' ||,
  '|with x as (select n from t order by n for share) select n from x~1 f' ||,
  "|with x as (update t set h = h where n <= 2500 returning n) select n from x order by n~0 "
do while forms \= ''
  parse var forms query '~' expected '|' forms
  call check query, PGPREPARE('w', query) PGOPEN('w') PGCOMMAND('s', cursors) s.k.1 s.h.1, '0 0 0' expected
  call check query': rows', PGFETCH('w', 0) w.n.1 w.n.2500, '2500 1 2500'
  call check query': closed', PGCLOSE('w') PGROLLBACK(), '0 0'
end

/* A cursor over FOR UPDATE locks its rows in the script's transaction; the
   commit ends it with the locks. */
call check 'second connection', PGCONNECT('b', user, password, db) PGCOMMAND("set lock_timeout = '100ms'"),
  PGCOMMIT() PGDEFAULT('PG'), '0 0 0 0'
call check 'locking cursor', PGPREPARE('l', 'select n from t order by n for update') PGOPEN('l'),
  PGFETCH('l') l.n, '0 0 1 1'
call check 'rows locked', PGDEFAULT('b') PGCOMMAND('update t set h = 0 where n = 2') PGCA.SQLSTATE,
  PGROLLBACK() PGDEFAULT('PG'), '0 -1 55P03 0 0'
call check 'commit ends it', PGCOMMIT() PGFETCH('l') PGCA.INTCODE, '0 -26 -26'
call check 'rows free', PGDEFAULT('b') PGCOMMAND('update t set h = h where n = 2') PGROLLBACK() PGDEFAULT('PG'),,
  '0 0 0 0'

/* Under AUTOCOMMIT 1 a cursor gets a transaction of its own while its rows
   are fetched, so that statement_timeout stops its query as any other;
   FOR UPDATE works there too, and the locks go when the rows have all come. */
call check 'autocommit again', PGVARIABLE('AUTOCOMMIT', 1) PGCOMMAND("set statement_timeout = '300ms'"), '0 0'
call check 'slow query', PGPREPARE('z', 'select pg_sleep(3) as s'), 0
started = time('E')
call check 'cancelled', PGOPEN('z') PGCA.SQLSTATE PGCA.SQLERRM, '-1 57014 canceling statement due to statement timeout'
call check 'in time', time('E') - started < 2, 1
call check 'nothing left failed', PGCOMMAND('s', 'select 1 as one') s.one.1, '0 1'
call check 'slow fetch', PGPREPARE('y', 'select n, pg_sleep(case when n = 1500 then 3 else 0 end) as s from t',
  'order by n') PGOPEN('y') PGFETCH('y', 1000) PGFETCH('y') PGCA.SQLSTATE, '0 0 1000 -1 57014'
call check 'timeout off', PGCOMMAND('set statement_timeout = 0'), 0
call check 'locks under autocommit', PGOPEN('l') PGFETCH('l') PGDEFAULT('b'),
  PGCOMMAND('update t set h = 0 where n = 2') PGCA.SQLSTATE PGROLLBACK() PGDEFAULT('PG'), '0 1 0 -1 55P03 0 0'
call check 'to the end', PGFETCH('l', 0) PGDEFAULT('b') PGCOMMAND('update t set h = h where n = 2'),
  PGROLLBACK() PGDEFAULT('PG'), '2499 0 0 0 0'
call check 'a statement between', PGOPEN('c', 'INT', 0) PGFETCH('c') PGCOMMAND('update t set h = h where n = 1'),
  PGFETCH('c', 0) c.n.0, '0 1 0 2499 2499'
call check 'autocommit off', PGVARIABLE('AUTOCOMMIT', 0) PGDISCONNECT('b') PGDEFAULT('PG'), '0 0 0'

/* PGEXECUTE holds a query's rows on the client; PGOPEN of a statement that
   returns rows without being a query does the same, and refuses one without
   result columns after it ran. */
call check 'execute a query', PGPREPARE('e', 'select n from t where n <= 3 order by n') PGEXECUTE('e') PGCA.ROWCOUNT,
  PGFETCH('e', 0) e.n.3, '0 0 3 3 3'
call check 'returning', PGPREPARE('r', 'insert into t values ($1, $2) returning n * 2 as twice'),
  PGOPEN('r', 'INT', 5000, 'TEXT', 'x') PGFETCH('r') r.twice, '0 0 1 10000'
call check 'show', PGPREPARE('w', 'show client_encoding') PGOPEN('w') PGFETCH('w') w.client_encoding, '0 0 1 UTF8'
call check 'not a query', PGPREPARE('u', 'update t set h = h where n = 1') PGOPEN('u') PGCA.INTERRM,,
  '0 -13 DABREL-13: statement "U" is not a query.'
call check 'execute it', PGEXECUTE('u') PGCA.ROWCOUNT PGFETCH('u') PGCA.INTCODE, '0 1 -26 -26'
call check 'a failing query', PGPREPARE('f', 'select 1/0') PGOPEN('f') PGCA.SQLSTATE PGFETCH('f'), '0 -1 22012 -26'
call check 'rollback', PGROLLBACK(), 0

/* Prepared again or disposed: the rows and the server cursor go. */
call check 'reprepared', PGOPEN('c', 'INT', 0) PGPREPARE('c', 'select 7 as seven') PGOPEN('c') PGFETCH('c') c.seven,,
  '0 0 0 1 7'
call check 'disposed', PGOPEN('d') PGDISPOSE('d') PGFETCH('d') PGCA.INTCODE, '0 0 -24 -24'
call check 'nothing left', PGCOMMAND('s', 'select count(*) as k from pg_cursors') s.k.1, '0 1'
call check 'refused', PGOPEN('nosuch') Call40('PGFETCH()') PGOPEN(''), '-24 SYNTAX 40 -23'
call check 'done', PGDISCONNECT(), 0
call check 'none open', PGOPEN('c'), -22
exit 0
