/* Transactions: AUTOCOMMIT 0 opens one before the first statement after a
   commit or rollback, a second connection sees only what was committed, a
   failure inside leaves the transaction failed until PGROLLBACK; AUTOCOMMIT 1
   commits each statement by itself, but for the script's own BEGIN. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')

call check 'connect a', PGCONNECT('a', user, password, db), 0
call check 'connect b', PGCONNECT('b', user, password, db), 0
call check 'table', PGDEFAULT('a') PGCOMMAND('create table t (n int primary key)') PGCOMMIT(), '0 0 0'
call check 'nothing open', PGCOMMAND('s', 'select count(*) as n from pg_stat_activity where pid = pg_backend_pid()',
  "and xact_start is not null") s.n.1, '0 1'
call check 'commit without a transaction', PGCOMMIT() PGCOMMIT() PGROLLBACK(), '0 0 0'

/* Uncommitted rows are the connection's own; commit shows them, rollback
   takes them back. */
call check 'insert', PGCOMMAND('insert into t values (1), (2)'), 0
call check 'own rows', PGCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 2'
call check 'not seen', PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 0 0'
call check 'commit', PGDEFAULT('a') PGCOMMIT(), '0 0'
call check 'seen', PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t') s.n.1 PGROLLBACK(), '0 0 2 0'
call check 'insert again', PGDEFAULT('a') PGCOMMAND('insert into t values (3)'), '0 0'
call check 'rollback', PGROLLBACK() PGCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 0 2'
call check 'a new transaction each time', PGCOMMAND('s', 'select count(distinct txid_current()) as n') s.n.1, '0 1'

/* A failure inside the transaction: every statement after it is refused with
   the server's message, and so is the commit, until the rollback. */
call check 'good insert', PGCOMMAND('insert into t values (4)'), 0
call check 'failing insert', PGCOMMAND('insert into t values (1)') PGCA.SQLSTATE, '-1 23505'
call check 'refused after it', PGCOMMAND('select 1') PGCA.SQLSTATE PGCA.SQLERRM,,
  '-1 25P02 current transaction is aborted, commands ignored until end of transaction block'
call check 'named refused too', PGPREPARE('q', 'select n from t') PGOPEN('q') PGCA.SQLSTATE, '0 -1 25P02'
call check 'commit refused', PGCOMMIT() PGCA.SQLCODE PGCA.SQLSTATE, '-1 -1 25P02'
call check 'commit message', pos('roll it back', PGCA.SQLERRM) > 0, 1
call check 'still failed', PGCOMMIT() PGCOMMAND('select 1'), '-1 -1'
call check 'rollback ends it', PGROLLBACK() PGCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 0 2'
call check 'the good insert went too', PGCOMMAND('s', 'select count(*) as n from t where n = 4') s.n.1, '0 0'
call check 'insert id in a transaction', PGGETINSERTID() PGCA.SQLSTATE PGCOMMAND('select 1'), '-1 55000 0'
call check 'rollback', PGROLLBACK(), 0

/* The script's own BEGIN and COMMIT. */
call check 'own begin', PGCOMMAND('begin') PGCOMMAND('insert into t values (5)') PGCOMMAND('commit'), '0 0 0'
call check 'committed', PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t') s.n.1 PGROLLBACK(), '0 0 3 0'

/* AUTOCOMMIT 1: each statement commits by itself, a failure fails only
   itself. */
call check 'autocommit', PGDEFAULT('a') PGVARIABLE('AUTOCOMMIT', 1), '0 0'
call check 'at once', PGCOMMAND('insert into t values (6)') PGDEFAULT('b'),
  PGCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 0 0 4'
call check 'failure alone', PGDEFAULT('a') PGCOMMAND('insert into t values (6)') PGCOMMAND('insert into t values (7)'),,
  '0 -1 0'
call check 'named statements', PGPREPARE('ins', 'insert into t values ($1)') PGEXECUTE('ins', 'INT', 8),
  PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t') s.n.1 PGDEFAULT('a'), '0 0 0 0 6 0'

/* The script's own BEGIN holds under AUTOCOMMIT 1 until its COMMIT or
   ROLLBACK, as in psql: the calls of each case (texts, or PGROLLBACK and
   PGCOMMIT), then whether its rows 20 and 21 stayed. */
cases = 'begin~insert into t values (20)~insert into t values (21)~rollback=0' ||,
  '|begin; insert into t values (20); insert into t values (21)~rollback=0' ||,
  '|begin; insert into t values (20); insert into t values (21); rollback=0' ||,
  '|start transaction~insert into t values (20)~PGEXECUTE ins 21~PGROLLBACK=0' ||,
  '|begin~insert into t values (20), (21)~insert into t values (6)~PGROLLBACK=0' ||,
  '|begin~insert into t values (20)~insert into t values (21)~commit=2' ||,
  '|begin~insert into t values (20)~PGEXECUTE ins 21~PGCOMMIT=2'
do i = 1 while cases \= ''
  parse var cases calls '=' kept '|' cases
  results = ''
  do while calls \= ''
    parse var calls one '~' calls
    select
      when one = 'PGROLLBACK' then results = results PGROLLBACK()
      when one = 'PGCOMMIT' then results = results PGCOMMIT()
      when word(one, 1) = 'PGEXECUTE' then results = results PGEXECUTE('ins', 'INT', word(one, 3))
      otherwise results = results PGCOMMAND(one)
    end
    if PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t where n >= 20') s.n.1 \= '0 0 0' & calls \= '' then
      call check 'case' i 'unseen before its end', 'seen', ''
    call PGDEFAULT 'a'
  end
  if i = 5 then
    call check 'case 5 failed inside', strip(results), '0 0 -1 0'
  else
    call check 'case' i 'ran', pos('-', results), 0
  call check 'case' i 'kept', PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t where n >= 20') s.n.1,,
    '0 0' kept
  call PGDEFAULT 'a'
  call PGCOMMAND 'delete from t where n >= 20'
end

/* A transaction the package opened under AUTOCOMMIT 0 and left open when
   AUTOCOMMIT changed is committed before the next statement, so that a BEGIN
   there opens the script's own, which its ROLLBACK takes back. */
call check 'opened before', PGVARIABLE('AUTOCOMMIT', 0) PGCOMMAND('insert into t values (30)'),
  PGVARIABLE('AUTOCOMMIT', 1) PGCOMMAND('insert into t values (31)'), '0 0 0 0'
call check 'committed with it', PGDEFAULT('b') PGCOMMAND('s', 'select count(*) as n from t where n >= 30') s.n.1,
  PGDEFAULT('a') PGCOMMAND('delete from t where n >= 30'), '0 0 2 0 0'
call check 'open again', PGVARIABLE('AUTOCOMMIT', 0) PGCOMMAND('insert into t values (30)') PGVARIABLE('AUTOCOMMIT', 1),,
  '0 0 0'
call check 'begin after it', PGCOMMAND('begin') PGCOMMAND('insert into t values (31)') PGCOMMAND('rollback'), '0 0 0'
call check 'only the first stays', PGDEFAULT('b') PGCOMMAND('s', 'select n from t where n >= 30') s.n.0 s.n.1,
  PGDEFAULT('a') PGCOMMAND('delete from t where n >= 30'), '0 0 1 30 0 0'

/* Disconnecting does not commit. */
call check 'autocommit off', PGVARIABLE('AUTOCOMMIT', 0) PGCOMMAND('insert into t values (10)'), '0 0'
call check 'disconnect', PGDISCONNECT('b'), 0
call check 'lost', PGCONNECT('b', user, password, db) PGCOMMAND('s', 'select count(*) as n from t') s.n.1, '0 0 6'
call check 'done', PGDISCONNECT('a') PGDISCONNECT('b'), '0 0'
exit 0
