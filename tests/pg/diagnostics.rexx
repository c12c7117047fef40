/* What the server says besides its message: DETAIL and HINT of an error, the
   notices of the last call (RAISE NOTICE, WARNING), and ROWCOUNT 0 after any
   failure. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect', PGCONNECT('c', user, password, db), 0
call check 'written by the first call', PGCA.SQLDETAIL'|'PGCA.SQLHINT'|'PGCA.NOTICE.0, '||0'
call check 'table', PGCOMMAND('create table t (n int primary key, m int check (m > 0))') PGCOMMIT(), '0 0'

/* Each error with what the server added to it; the next call clears them. */
errors = "insert into t values (1, 1), (1, 2)~23505~Key (n)=(1) already exists.~" ||,
         "|insert into t values (2, -1)~23514~Failing row contains (2, -1).~" ||,
         "|select nosuch_function(1)~42883~~No function matches the given name and argument types." ||,
         " You might need to add explicit type casts." ||,
         "|select 1 +~42601~~"
do while errors \= ''
  parse var errors text '~' state '~' detail '~' hint '|' errors
  call check text, PGCOMMAND(text) PGCA.SQLSTATE, '-1' state
  call check text': detail', PGCA.SQLDETAIL, detail
  call check text': hint', PGCA.SQLHINT, hint
  call check text': cleared', PGROLLBACK() PGCA.SQLDETAIL'|'PGCA.SQLHINT, '0 |'
end
call check 'named statements too', PGPREPARE('i', 'insert into t values ($1, 1)') PGEXECUTE('i', 'INT', 3),
  PGEXECUTE('i', 'INT', 3) PGCA.SQLDETAIL, '0 0 -1 Key (n)=(3) already exists.'
call check 'rolled back', PGROLLBACK(), 0

/* Notices: NOTICE.0 counts those of the last call, NOTICE.n holds each as
   "SEVERITY: message"; the next call that has none sets NOTICE.0 to 0. */
body = "do $$ begin raise notice 'low stock: %', 3; raise warning 'price missing'; end $$"
call check 'notices', PGCOMMAND(body) PGCA.NOTICE.0, '0 2'
call check 'in order', PGCA.NOTICE.1'|'PGCA.NOTICE.2, 'NOTICE: low stock: 3|WARNING: price missing'
call check 'the next call', PGCOMMAND('select 1') PGCA.NOTICE.0, '0 0'
call check 'of the server itself', PGCOMMAND('drop table if exists nosuch') PGCA.NOTICE.0 PGCA.NOTICE.1,,
  '0 1 NOTICE: table "nosuch" does not exist, skipping'
call check 'with a failure', PGCOMMAND("do $$ begin raise notice 'before'; perform 1 / 0; end $$"),
  PGCA.SQLSTATE PGCA.NOTICE.0 PGCA.NOTICE.1, '-1 22012 1 NOTICE: before'
call check 'rolled back', PGROLLBACK() PGCA.NOTICE.0, '0 0'
call check 'a function that notices', PGCOMMAND('create function noisy(int) returns int language plpgsql as',
  "$$ begin raise notice 'row %', $1; return $1; end $$") PGCOMMIT(), '0 0'
call check 'many', PGCOMMAND('s', 'select sum(noisy(g)) as s from generate_series(1, 150) g') s.s.1 PGCA.NOTICE.0,,
  '0 11325 100'
call check 'the first hundred', PGCA.NOTICE.1'|'PGCA.NOTICE.100, 'NOTICE: row 1|NOTICE: row 100'
call check 'a cursor fetch', PGPREPARE('n', 'select noisy(g) as v from generate_series(1, 3) g') PGOPEN('n'),
  PGCA.NOTICE.0 PGFETCH('n') PGCA.NOTICE.0, '0 0 3 1 0'

/* ROWCOUNT belongs to the call: 0 after a failure of any kind. */
call check 'rows', PGCOMMAND('insert into t select g, g from generate_series(10, 14) g') PGCA.ROWCOUNT, '0 5'
call check 'server error', PGCOMMAND('insert into nosuch values (1)') PGCA.ROWCOUNT, '-1 0'
call check 'rolled back', PGROLLBACK(), 0
call check 'rows again', PGCOMMAND('insert into t select g, g from generate_series(10, 14) g') PGCA.ROWCOUNT, '0 5'
call check 'bind count', PGEXECUTE('i') PGCA.ROWCOUNT, '-61 0'
call check 'rows once more', PGCOMMAND('update t set m = m + 1') PGCA.ROWCOUNT, '0 5'
call check 'no statement', PGFETCH('nosuch') PGCA.ROWCOUNT, '-24 0'
call check 'rows to end with', PGCOMMAND('delete from t') PGCA.ROWCOUNT, '0 5'
call check 'not a query', PGOPEN('i', 'INT', 99) PGCA.ROWCOUNT, '-13 0'
call check 'done', PGROLLBACK() PGDISCONNECT('c'), '0 0'
exit 0
