/* The server dies under open connections: calls fail with the client
   library's message, nothing crashes, and a new connection works once the
   server is back. The script has a server of its own (server-restart.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
host = value('DABREL_TEST_HOST',,'ENVIRONMENT')
control = '"'value('DABREL_TEST_SERVER_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('DABREL_TEST_SERVER_DIR',,'ENVIRONMENT')'"'

call check 'socket connection', SQLCONNECT('s', user, password, db), 0
call check 'tcp connection', SQLCONNECT('t', user, password, db, host), 0
call check 'table', SQLCOMMAND('create table t (n int)') SQLCOMMAND('insert into t values (1), (2)'), '0 0'
call check 'commit', SQLCOMMIT(), 0
call check 'prepare', SQLPREPARE('q', 'select n from t order by n') SQLOPEN('q'), '0 0'

control 'kill' folder
call check 'server killed', rc, 0
lost = 'Server has gone away|Lost connection to server during query|Can''t connect to'
call check 'command', SQLCOMMAND('select 1'), -1
call check 'command message', known(SQLCA.SQLERRM) SQLCA.SQLCODE SQLCA.INTCODE, '1 -1 -1'
/* The query had opened a transaction, which went with the connection. */
call check 'commit', SQLCOMMIT() SQLCA.SQLSTATE, '-1 25000'
call check 'commit message', ended(SQLCA.SQLERRM), 1
call check 'rollback ends it', SQLROLLBACK(), 0
call check 'rollback again', SQLROLLBACK() known(SQLCA.SQLERRM), '-1 1'
call check 'kept rows still there', SQLFETCH('q') q.n, '1 1'
call check 'open', SQLOPEN('q'), -1
call check 'other connection', SQLDEFAULT('s') SQLCOMMAND('select 1'), '-1 -1'
call check 'describe', SQLPREPARE('d', 'select 1') SQLDESCRIBE('d'), '0 -1'
call check 'catalog', SQLTABLES(), -1
call check 'no server to reach', SQLCONNECT('n', user, password, db), -1
call check 'its message', known(SQLCA.SQLERRM), 1

control 'restart' folder
call check 'server back', rc, 0
call check 'new connection', SQLCONNECT('n', user, password, db), 0
call check 'works', SQLCOMMAND('select count(*) as c from t') SQL..C.1, '0 2'
call check 'dead ones close', SQLDISCONNECT('s') SQLDISCONNECT('t'), '0 0'
call check 'done', SQLDISCONNECT('n'), 0
exit 0

/* 1 when the text says that the transaction went with the lost connection. */
ended: procedure
  parse arg message
  tail = '); end it with SQLROLLBACK'
  if pos('the transaction was rolled back when the connection was lost (', message) = 1 &,
    right(message, length(tail)) == tail then return 1
  say '# message:' message
  return 0

/* 1 when the text is one of the client library's messages for a lost server. */
known: procedure expose lost
  parse arg message
  rest = lost
  do while rest <> ''
    parse var rest one '|' rest
    if pos(one, message) = 1 then return 1
  end
  say '# message:' message
  return 0
