/* A stop signal ends a call that waits on the server: on a row lock, on a
   long query, on a cursor's first rows, on a server that stalled in the
   middle of a result. The server's work is cancelled, the call returns -1
   with SQLSTATE 57014 within 2 s of the signal, the waiting change is not
   made, and the script halts as REXX does on the signal: its HALT handler
   runs, and without one the program ends with error 4. Run by pelmar and,
   with the package library, by plain regina. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_TEST_USER',,'ENVIRONMENT')
password = value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')
plain = RxFuncQuery('PGCONNECT')  /* 1 under plain regina, until the package is loaded */
if plain then do
  call RxFuncAdd 'PGLoadFuncs', value('REXX_TEST_PACKAGE',,'ENVIRONMENT'), 'PGLoadFuncs'
  call PGLoadFuncs
end

call check 'holder', PGCONNECT('holder', user, password, db), 0
call check 'table', PGCOMMAND('create table t (id int primary key, v text)'), 0
call check 'row', PGCOMMAND("insert into t values (1, 'start')") PGCOMMIT(), '0 0'
call check 'row locked', PGCOMMAND("update t set v = 'holder' where id = 1"), 0
call check 'waiter', PGCONNECT('waiter', user, password, db), 0
/* A wait that is not stopped fails after 20 s instead of holding the test. */
call check 'lock timeout', PGCOMMAND("set lock_timeout = '20s'"), 0

update = "PGCOMMAND(""update t set v = 'waiter' where id = 1"")"
call check 'SIGTERM on a lock wait', StopCase('TERM', Waiting('Lock'), update), 'HALT SIGTERM 1 -1'
call check 'cancelled', PGCA.SQLCODE PGCA.SQLSTATE PGCA.SQLERRM, '-1 57014 cancelled by SIGTERM'
call check 'its statement', PGCA.SQLTEXT, "update t set v = 'waiter' where id = 1"
call check 'the waiter rolls back', PGROLLBACK(), 0
call check 'the holder commits', PGDEFAULT('HOLDER') PGCOMMIT(), '0 0'
call check 'the waiting change is not made', PGCOMMAND('select v from t') PG..V.1, '0 holder'

call check 'SIGINT on a query', StopCase('INT', Waiting('Timeout'), "PGCOMMAND('select pg_sleep(20)')"),,
  'HALT SIGINT 1 -1'
call check 'cancelled', PGCA.SQLSTATE PGCA.SQLERRM, '57014 cancelled by SIGINT'
call check 'the connection goes on', PGROLLBACK() PGCOMMAND('select 1 as one') PG..ONE.1, '0 0 1'

/* Under RexxStart, Regina's handling of SIGHUP leaves the function at once:
   the HALT comes as the call ends, before its value is assigned. */
call check 'cursor', PGPREPARE('q', 'select g from generate_series(1, 3) g where pg_sleep(20) is not null'), 0
expected = 'HALT Program interrupted 1 not returned'
if plain then expected = 'HALT SIGHUP 1 -1'
call check 'SIGHUP on a cursor', StopCase('HUP', Waiting('Timeout'), "PGOPEN('q')"), expected
call check 'cancelled', PGCA.SQLSTATE PGCA.SQLERRM, '57014 cancelled by SIGHUP'
call check 'no rows', PGFETCH('q') PGCA.INTCODE, '-26 -26'
call check 'the connection goes on', PGROLLBACK() PGCOMMAND('select 2 as two') PG..TWO.1, '0 0 2'

/* The server stops answering while a result comes in (the proxy between
   stops passing anything on): it cannot take the cancel, so the call gives
   up the connection once the server has had its time to answer. */
parse value StartStallProxy(value('PGPORT',,'ENVIRONMENT')) with proxyPort proxyPid
call check 'through the proxy', PGCONNECT('far', user, password, db, '127.0.0.1:'proxyPort), 0
big = "PGCOMMAND(""select repeat('x', 10000) as x, pg_sleep(0.01) from generate_series(1, 2000)"")"
call check 'SIGTERM on a stalled result', StopCase('TERM', 'sleep 0.5', big, 'kill -USR1' proxyPid'; sleep 0.3'),,
  'HALT SIGTERM 1 -1'
call check 'cancelled', PGCA.SQLSTATE PGCA.SQLERRM, '57014 cancelled by SIGTERM; the connection was closed'
call check 'the connection is lost', PGCOMMAND('select 1') PGCA.SQLSTATE, '-1 08006'
call check 'closes', PGDISCONNECT('far'), 0
'kill' proxyPid

/* Outside a wait the interpreter handles the signal alone. */
call check 'SIGTERM outside a call', StopCase('TERM', 'sleep 1', '0; do forever; nop; end'), 'HALT SIGTERM 1 0'
call check 'the next call is not cancelled', PGDEFAULT('HOLDER') PGCOMMAND('select 3 as three') PG..THREE.1,
  PGCA.SQLSTATE, '0 0 3 '

connect = "'c', value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),",
  "value('PELMAR_TEST_DATABASE',,'ENVIRONMENT')"
call check 'without a HALT handler', UnhandledStop('PG', connect, "'select pg_sleep(20)'"), '252 1 -1 / 1'

call check 'done', PGDISCONNECT('holder') PGDISCONNECT('waiter'), '0 0'
exit 0

/* A shell condition: a session of the test database waits on the server for
   an event of the type. */
Waiting: procedure
  parse arg type
  return "[ ""$($PELMAR_TEST_ADMIN -tAc ""select count(*) from pg_stat_activity where datname =" ,
    "'$PELMAR_TEST_DATABASE' and wait_event_type = '"type"'"")"" -gt 0 ]"
