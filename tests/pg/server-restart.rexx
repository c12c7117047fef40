/* The server dies under open connections and during a cursor's fetch: every
   call that needs it fails with -1 and says the connection is lost, nothing
   crashes, and a new connection works once the server is back. The script
   has a server of its own (server-restart.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_TEST_HOST',,'ENVIRONMENT')
control = '"'value('PELMAR_TEST_SERVER_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('PELMAR_TEST_SERVER_DIR',,'ENVIRONMENT')'"'

call check 'socket connection', PGCONNECT('s', user, password, db), 0
call check 'tcp connection', PGCONNECT('t', user, password, db, host), 0
call check 'table', PGCOMMAND('create table t as select g as n from generate_series(1, 3000) g') PGCOMMIT(), '0 0'
call check 'cursor', PGPREPARE('q', 'select n from t order by n') PGOPEN('q') PGFETCH('q', 10) q.n.10, '0 0 10 10'
call check 'rows held', PGPREPARE('h', 'select n from t where n < 3 order by n') PGEXECUTE('h'), '0 0'
call check 'in a transaction', PGCOMMAND('insert into t values (0)'), 0

control 'kill' folder
call check 'server killed', rc, 0
call check 'fetch past the batch', PGFETCH('q', 0) PGCA.SQLCODE PGCA.SQLSTATE, '-1 -1 08006'
call check 'its message', lost(PGCA.SQLERRM), 1
call check 'cursor gone', PGFETCH('q') PGCA.INTCODE, '-26 -26'
call check 'command', PGCOMMAND('select 1') PGCA.SQLSTATE lost(PGCA.SQLERRM) PGCA.INTCODE, '-1 08006 1 -1'
call check 'commit', PGCOMMIT() lost(PGCA.SQLERRM), '-1 1'
call check 'rollback', PGROLLBACK(), -1
call check 'kept rows still there', PGFETCH('h') h.n, '1 1'
call check 'open', PGOPEN('q') PGEXECUTE('h'), '-1 -1'
call check 'other connection', PGDEFAULT('s') PGCOMMAND('select 1') lost(PGCA.SQLERRM), '0 -1 1'
call check 'describe', PGPREPARE('d', 'select 1') PGDESCRIBE('d'), '0 -1'
call check 'catalog', PGTABLES() PGCOLUMNS(, , , 't') PGDATASOURCES(), '-1 -1 -1'
call check 'insert id', PGGETINSERTID(), -1
call check 'no server to reach', PGCONNECT('n', user, password, db, host) PGCA.SQLSTATE, '-1 08006'
call check 'close and dispose', PGCLOSE('q') PGDISPOSE('q'), '0 0'

control 'restart' folder
call check 'server back', rc, 0
call check 'still lost', PGCOMMAND('select 1'), -1
call check 'new connection', PGCONNECT('n', user, password, db, host), 0
call check 'works', PGCOMMAND('select count(*) as c from t') PG..C.1, '0 3000'
call check 'uncommitted row gone', PGCOMMAND('select count(*) as c from t where n = 0') PG..C.1, '0 0'
call check 'dead ones close', PGDISCONNECT('s') PGDISCONNECT('t'), '0 0'
call check 'done', PGDISCONNECT('n'), 0
exit 0

/* 1 when the text says the connection to the server is lost or cannot be made. */
lost: procedure
  parse arg message
  known = 'connection to the server was lost|server closed the connection unexpectedly|connection to server at'
  do while known <> ''
    parse var known one '|' known
    if pos(one, message) = 1 then return 1
  end
  say '# message:' message
  return 0
