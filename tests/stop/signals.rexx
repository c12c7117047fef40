/* A stop signal ends a call that waits on its database: on a row or a
   database another connection keeps locked, on a long query, on a named
   statement's rows, and in the servers on a server that stalled in the
   middle of a result. The call returns -1 with SQLSTATE 57014 within 2 s of
   the signal, the waiting change is not made, and the script halts as REXX
   does on the signal: its HALT handler runs, and without one the program
   ends with error 4. How the wait ends is the engine's: SQLite gives up by
   itself; pelmar sends the server its cancel request; dabrel and tamvor give
   up the call's connection at once and kill its session from a second one.
   Run by every program and, with the package libraries, by plain regina. */
options NOEXT_COMMANDS_AS_FUNCS
backend = Backend()
plain = RxFuncQuery('SQLCONNECT')  /* 1 under plain regina, until the package is loaded */
if plain then do
  call RxFuncAdd 'SQLLoadFuncs', value('REXX_TEST_PACKAGE',,'ENVIRONMENT'), 'SQLLoadFuncs'
  call SQLLoadFuncs
end
/* What the message adds where the connection was given up. */
closed = Per('mysql', '; the connection was closed', '*', '')
/* A query that runs until it is stopped (or for 20 s), and a shell
   condition that holds once a session waits in it (SQLite: a second). */
select
  when backend = 'sqlite' then do
    forever = 'with recursive c(n) as (select 1 union all select n + 1 from c) select count(*) as n from c'
    asleep = 'sleep 1'
  end
  when backend = 'mysql' then do
    forever = 'select sleep(20) as s'
    asleep = Waiting('User sleep')
  end
  when backend = 'pg' then do
    forever = 'select pg_sleep(20)'
    asleep = Waiting('Timeout')
  end
end

/* The holder keeps the row (SQLite: the database) locked; a wait that is not
   stopped fails after 20 s instead of holding the test. */
call check 'holder', TestConnect('holder'), 0
call check 'table', SQLCOMMAND('create table t (id int primary key, v text)' Per('mysql', 'engine = innodb', '*', '')), 0
call check 'row', SQLCOMMAND("insert into t values (1, 'start')"), 0
if backend = 'sqlite' then
  call check 'database locked', SQLCOMMAND('begin immediate') SQLCOMMAND("update t set v = 'holder' where id = 1"),,
    '0 0'
else call check 'row locked', SQLCOMMIT() SQLCOMMAND("update t set v = 'holder' where id = 1"), '0 0'
call check 'waiter', TestConnect('waiter'), 0
select
  when backend = 'sqlite' then call check 'busy timeout', SQLVARIABLE('BUSYTIMEOUT', 20000), 0
  /* The waiting UPDATE runs with the server's autocommit on: one that went
     on after the holder's commit would be committed at once. */
  when backend = 'mysql' then call check 'lock timeout', SQLCOMMAND('set innodb_lock_wait_timeout = 20'),
    SQLVARIABLE('AUTOCOMMIT', 1), '0 0'
  when backend = 'pg' then call check 'lock timeout', SQLCOMMAND("set lock_timeout = '20s'"), 0
end

update = "SQLCOMMAND(""update t set v = 'waiter' where id = 1"")"
call check 'SIGTERM on a lock wait', StopCase('TERM', Per('mysql', Waiting('Updating'), 'pg', Waiting('Lock'),,
  'sqlite', asleep), update), 'HALT SIGTERM 1 -1'
call check 'cancelled', SQLCA.SQLCODE SQLCA.SQLSTATE SQLCA.SQLERRM, '-1 57014 cancelled by SIGTERM' || closed
if backend \= 'pg' then call check 'its number', SQLCA.NATIVECODE, Per('sqlite', 5, 'mysql', 2013)
call check 'its statement', SQLCA.SQLTEXT, "update t set v = 'waiter' where id = 1"
select
  when backend = 'mysql' then
    call check 'the waiter is gone', SQLCOMMAND('select 1 as one') SQLVARIABLE('AUTOCOMMIT', 0), '-1 0'
  when backend = 'pg' then call check 'the waiter rolls back', SQLROLLBACK(), 0
  otherwise nop
end
call check 'the holder commits', SQLDEFAULT('HOLDER') SQLCOMMIT(), '0 0'
if backend = 'mysql' then 'sleep 0.3'
call check 'the waiting change is not made', SQLCOMMAND('select v from t') SQL..V.1, '0 holder'
if backend = 'sqlite' then
  call check 'the waiter goes on', SQLDEFAULT('WAITER') SQLCOMMAND("update t set v = 'later' where id = 1"), '0 0'
if backend = 'mysql' then
  call check 'its session is gone', SQLCOMMAND("select count(*) as n from information_schema.processlist",
    "where db = '"value('DABREL_TEST_DATABASE',,'ENVIRONMENT')"' and state = 'Updating'") SQL..N.1, '0 0'

/* A query (dabrel, tamvor: on a connection of its own, which it costs). */
if backend = 'mysql' then call check 'long', TestConnect('long'), 0
call check 'SIGINT on a query', StopCase('INT', asleep, 'SQLCOMMAND(forever)'), 'HALT SIGINT 1 -1'
call check 'cancelled', SQLCA.SQLSTATE SQLCA.SQLERRM, '57014 cancelled by SIGINT' || closed
if backend = 'sqlite' then call check 'its number', SQLCA.NATIVECODE, 9
if backend = 'pg' then call check 'rolled back', SQLROLLBACK(), 0
if backend \= 'mysql' then call check 'the connection goes on', SQLCOMMAND('select 1 as one') SQL..ONE.1, '0 1'

/* A named statement whose rows the engine is making (SQLite: fetched; the
   servers: opened). Under RexxStart, Regina's handling of SIGHUP leaves the
   function at once: the HALT comes as the call ends, before its value is
   assigned. */
select
  when backend = 'sqlite' then call check 'cursor', SQLPREPARE('q', forever) SQLOPEN('q'), '0 0'
  when backend = 'mysql' then call check 'named', TestConnect('named') SQLPREPARE('q', forever), '0 0'
  when backend = 'pg' then
    call check 'cursor', SQLPREPARE('q', 'select g from generate_series(1, 3) g where pg_sleep(20) is not null'), 0
end
expected = 'HALT Program interrupted 1 not returned'
if plain then expected = 'HALT SIGHUP 1 -1'
call check 'SIGHUP on a named statement', StopCase('HUP', asleep, Per('sqlite', "SQLFETCH('q')", '*', "SQLOPEN('q')")),,
  expected
call check 'cancelled', SQLCA.SQLSTATE SQLCA.SQLERRM, '57014 cancelled by SIGHUP' || closed
call check 'no rows', SQLFETCH('q') SQLCA.INTCODE, '-26 -26'
if backend = 'pg' then call check 'rolled back', SQLROLLBACK(), 0
if backend \= 'mysql' then call check 'the connection goes on', SQLCOMMAND('select 2 as two') SQL..TWO.1, '0 2'

/* The server stops answering while a result comes in (the proxy between
   stops passing anything on): the call gives up the connection (pelmar once
   the server has had its time to take the cancel). */
if backend \= 'sqlite' then do
  port = value(Per('mysql', 'MYSQL_TCP_PORT', 'pg', 'PGPORT'),,'ENVIRONMENT')
  parse value StartStallProxy(port) with proxyPort proxyPid
  call check 'through the proxy', TestConnect('far', '127.0.0.1:'proxyPort), 0
  big = Per('mysql', "select repeat('x', 10000) as x, sleep(0.01) as s from seq_1_to_2000",,
    'pg', "select repeat('x', 10000) as x, pg_sleep(0.01) from generate_series(1, 2000)")
  call check 'SIGTERM on a stalled result', StopCase('TERM', 'sleep 0.5', 'SQLCOMMAND(big)',,
    'kill -USR1' proxyPid'; sleep 0.3'), 'HALT SIGTERM 1 -1'
  call check 'cancelled', SQLCA.SQLSTATE SQLCA.SQLERRM, '57014 cancelled by SIGTERM; the connection was closed'
  if backend = 'pg' then do
    call check 'the connection is lost', SQLCOMMAND('select 1') SQLCA.SQLSTATE, '-1 08006'
    call check 'closes', SQLDISCONNECT('far'), 0
  end
  'kill' proxyPid
end

/* Outside a wait the interpreter handles the signal alone. */
call check 'SIGTERM outside a call', StopCase('TERM', 'sleep 1', '0; do forever; nop; end'), 'HALT SIGTERM 1 0'
call check 'the next call is not cancelled', SQLDEFAULT('HOLDER') SQLCOMMAND('select 3 as three') SQL..THREE.1,
  SQLCA.SQLSTATE, '0 0 3 '

/* The script without a HALT handler connects as TestConnect does. */
if backend = 'sqlite' then connect = "'c', , , ':memory:'"
else do
  server = word('DABREL PELMAR', 1 + (backend = 'pg'))
  connect = "'c', value('"server"_TEST_USER',,'ENVIRONMENT'), value('"server"_TEST_PASSWORD',,'ENVIRONMENT'),",
    "value('"server"_TEST_DATABASE',,'ENVIRONMENT')"
end
call check 'without a HALT handler', UnhandledStop('SQL', connect, "'"forever"'"), '252 1 -1 / 1'

select
  when backend = 'sqlite' then call check 'done', SQLDISCONNECT('holder') SQLDISCONNECT('waiter'), '0 0'
  when backend = 'mysql' then call check 'done', SQLDISCONNECT('holder') SQLDISCONNECT('waiter'),
    SQLDISCONNECT('long') SQLDISCONNECT('named') SQLDISCONNECT('far'), '0 0 0 0 0'
  when backend = 'pg' then call check 'done', SQLDISCONNECT('holder') SQLDISCONNECT('waiter'), '0 0'
end
exit 0

/* A shell condition: a session of the test database waits on the server in
   the state (MySQL, as its process list shows it) or for an event of the
   type (PostgreSQL). */
Waiting: procedure expose backend
  parse arg state
  if backend = 'mysql' then
    return "[ ""$(mariadb --defaults-file=""$DABREL_TEST_CLIENT_CNF"" -N -e ""select count(*) from" ,
      "information_schema.processlist where db = '$DABREL_TEST_DATABASE' and state = '"state"'"")"" -gt 0 ]"
  return "[ ""$($PELMAR_TEST_ADMIN -tAc ""select count(*) from pg_stat_activity where datname =" ,
    "'$PELMAR_TEST_DATABASE' and wait_event_type = '"state"'"")"" -gt 0 ]"
