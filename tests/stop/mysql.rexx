/* A stop signal ends a call that waits on the server: on a row lock, on a
   long query, on a named statement's rows, on a server that stalled in the
   middle of a result. The call's connection is given up at once and its
   session killed from a second connection: the call returns -1 with
   SQLSTATE 57014 within 2 s of the signal, the waiting change is not made
   (also with the server's autocommit on), and the script halts as REXX does
   on the signal: its HALT handler runs, and without one the program ends
   with error 4. Run by dabrel and tamvor and, with their package libraries,
   by plain regina. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
plain = RxFuncQuery('SQLCONNECT')  /* 1 under plain regina, until the package is loaded */
if plain then do
  call RxFuncAdd 'SQLLoadFuncs', value('REXX_TEST_PACKAGE',,'ENVIRONMENT'), 'SQLLoadFuncs'
  call SQLLoadFuncs
end
closed = 'cancelled by SIGTERM; the connection was closed'

call check 'holder', SQLCONNECT('holder', user, password, db), 0
call check 'table', SQLCOMMAND('create table t (id int primary key, v text) engine = innodb'), 0
call check 'row', SQLCOMMAND("insert into t values (1, 'start')") SQLCOMMIT(), '0 0'
call check 'row locked', SQLCOMMAND("update t set v = 'holder' where id = 1"), 0

/* The waiting UPDATE runs with the server's autocommit on: one that went on
   after the holder's commit would be committed at once. */
call check 'waiter', SQLCONNECT('waiter', user, password, db), 0
call check 'lock timeout', SQLCOMMAND('set innodb_lock_wait_timeout = 20'), 0  /* fails, not hangs, a test that does not stop */
call check 'autocommit', SQLVARIABLE('AUTOCOMMIT', 1), 0
update = "SQLCOMMAND(""update t set v = 'waiter' where id = 1"")"
call check 'SIGTERM on a lock wait', StopCase('TERM', Waiting('Updating'), update), 'HALT SIGTERM 1 -1'
call check 'cancelled', SQLCA.SQLCODE SQLCA.SQLSTATE SQLCA.SQLERRM SQLCA.NATIVECODE, '-1 57014' closed 2013
call check 'its statement', SQLCA.SQLTEXT, "update t set v = 'waiter' where id = 1"
call check 'the waiter is gone', SQLCOMMAND('select 1 as one'), -1
call check 'autocommit off', SQLVARIABLE('AUTOCOMMIT', 0), 0
call check 'the holder commits', SQLDEFAULT('HOLDER') SQLCOMMIT(), '0 0'
'sleep 0.3'
call check 'the waiting change is not made', SQLCOMMAND('select v from t') SQL..V.1, '0 holder'
call check 'its session is gone', SQLCOMMAND("select count(*) as n from information_schema.processlist",
  "where db = '"db"' and state = 'Updating'") SQL..N.1, '0 0'

call check 'long', SQLCONNECT('long', user, password, db), 0
call check 'SIGINT on a query', StopCase('INT', Waiting('User sleep'), "SQLCOMMAND('select sleep(20) as s')"),,
  'HALT SIGINT 1 -1'
call check 'cancelled', SQLCA.SQLSTATE SQLCA.SQLERRM, '57014 cancelled by SIGINT; the connection was closed'

/* Under RexxStart, Regina's handling of SIGHUP leaves the function at once:
   the HALT comes as the call ends, before its value is assigned. */
call check 'named', SQLCONNECT('named', user, password, db) SQLPREPARE('q', 'select sleep(20) as s'), '0 0'
expected = 'HALT Program interrupted 1 not returned'
if plain then expected = 'HALT SIGHUP 1 -1'
call check 'SIGHUP on a named statement', StopCase('HUP', Waiting('User sleep'), "SQLOPEN('q')"), expected
call check 'cancelled', SQLCA.SQLSTATE SQLCA.SQLERRM, '57014 cancelled by SIGHUP; the connection was closed'
call check 'no rows', SQLFETCH('q') SQLCA.INTCODE, '-26 -26'

/* The server stops answering while a result comes in (the proxy between
   stops passing anything on). */
parse value StartStallProxy(value('MYSQL_TCP_PORT',,'ENVIRONMENT')) with proxyPort proxyPid
call check 'through the proxy', SQLCONNECT('far', user, password, db, '127.0.0.1:'proxyPort), 0
big = "SQLCOMMAND(""select repeat('x', 10000) as x, sleep(0.01) as s from seq_1_to_2000"")"
call check 'SIGTERM on a stalled result', StopCase('TERM', 'sleep 0.5', big, 'kill -USR1' proxyPid'; sleep 0.3'),,
  'HALT SIGTERM 1 -1'
call check 'cancelled', SQLCA.SQLSTATE SQLCA.SQLERRM, '57014' closed
'kill' proxyPid

/* Outside a wait the interpreter handles the signal alone. */
call check 'SIGTERM outside a call', StopCase('TERM', 'sleep 1', '0; do forever; nop; end'), 'HALT SIGTERM 1 0'
call check 'the next call is not cancelled', SQLDEFAULT('HOLDER') SQLCOMMAND('select 3 as three') SQL..THREE.1,
  SQLCA.SQLSTATE, '0 0 3 '

connect = "'c', value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),",
  "value('DABREL_TEST_DATABASE',,'ENVIRONMENT')"
call check 'without a HALT handler', UnhandledStop('SQL', connect, "'select sleep(20) as s'"), '252 1 -1 / 1'

call check 'done', SQLDISCONNECT('holder') SQLDISCONNECT('waiter') SQLDISCONNECT('long') SQLDISCONNECT('named'),
  SQLDISCONNECT('far'), '0 0 0 0 0'
exit 0

/* A shell condition: a session of the test database runs a statement in
   the state (as the server's process list shows it). */
Waiting: procedure
  parse arg state
  return "[ ""$(mariadb --defaults-file=""$DABREL_TEST_CLIENT_CNF"" -N -e ""select count(*) from" ,
    "information_schema.processlist where db = '$DABREL_TEST_DATABASE' and state = '"state"'"")"" -gt 0 ]"
