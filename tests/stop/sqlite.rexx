/* A stop signal ends a call that waits on the engine: on a database another
   connection keeps locked (BUSYTIMEOUT), on a long query, on a cursor's next
   row. The engine gives up, the call returns -1 with SQLSTATE 57014 within
   2 s of the signal, the waiting change is not made, and the script halts
   as REXX does on the signal: its HALT handler runs, and without one the
   program ends with error 4. Run by sorvik and, with the package library,
   by plain regina. */
options NOEXT_COMMANDS_AS_FUNCS
plain = RxFuncQuery('LITECONNECT')  /* 1 under plain regina, until the package is loaded */
if plain then do
  call RxFuncAdd 'LITELoadFuncs', value('REXX_TEST_PACKAGE',,'ENVIRONMENT'), 'LITELoadFuncs'
  call LITELoadFuncs
end
forever = 'with recursive c(n) as (select 1 union all select n + 1 from c) select count(*) as n from c'

call check 'holder', LITECONNECT('holder', , , 'stop.db'), 0
call check 'table', LITECOMMAND('create table t (id int primary key, v text)'), 0
call check 'row', LITECOMMAND("insert into t values (1, 'start')"), 0
call check 'database locked', LITECOMMAND('begin immediate') LITECOMMAND("update t set v = 'holder' where id = 1"),,
  '0 0'
call check 'waiter', LITECONNECT('waiter', , , 'stop.db'), 0
/* A wait that is not stopped fails after 20 s instead of holding the test. */
call check 'busy timeout', LITEVARIABLE('BUSYTIMEOUT', 20000), 0

update = "LITECOMMAND(""update t set v = 'waiter' where id = 1"")"
call check 'SIGTERM on a lock wait', StopCase('TERM', 'sleep 1', update), 'HALT SIGTERM 1 -1'
call check 'cancelled', LITECA.SQLCODE LITECA.SQLSTATE LITECA.SQLERRM LITECA.NATIVECODE,,
  '-1 57014 cancelled by SIGTERM 5'
call check 'its statement', LITECA.SQLTEXT, "update t set v = 'waiter' where id = 1"
call check 'the holder commits', LITEDEFAULT('HOLDER') LITECOMMIT(), '0 0'
call check 'the waiting change is not made', LITECOMMAND('select v from t') LITE..V.1, '0 holder'
call check 'the waiter goes on', LITEDEFAULT('WAITER') LITECOMMAND("update t set v = 'later' where id = 1"), '0 0'

call check 'SIGINT on a query', StopCase('INT', 'sleep 1', 'LITECOMMAND(forever)'), 'HALT SIGINT 1 -1'
call check 'cancelled', LITECA.SQLSTATE LITECA.SQLERRM LITECA.NATIVECODE, '57014 cancelled by SIGINT 9'
call check 'the connection goes on', LITECOMMAND('select 1 as one') LITE..ONE.1, '0 1'

/* Under RexxStart, Regina's handling of SIGHUP leaves the function at once:
   the HALT comes as the call ends, before its value is assigned. */
call check 'cursor', LITEPREPARE('q', forever) LITEOPEN('q'), '0 0'
expected = 'HALT Program interrupted 1 not returned'
if plain then expected = 'HALT SIGHUP 1 -1'
call check 'SIGHUP on a cursor', StopCase('HUP', 'sleep 1', "LITEFETCH('q')"), expected
call check 'cancelled', LITECA.SQLSTATE LITECA.SQLERRM, '57014 cancelled by SIGHUP'
call check 'stopped', LITEFETCH('q') LITECA.INTCODE, '-26 -26'
call check 'the connection goes on', LITECOMMAND('select 2 as two') LITE..TWO.1, '0 2'

/* Outside a wait the interpreter handles the signal alone. */
call check 'SIGTERM outside a call', StopCase('TERM', 'sleep 1', '0; do forever; nop; end'), 'HALT SIGTERM 1 0'
call check 'the next call is not cancelled', LITECOMMAND('select 3 as three') LITE..THREE.1 LITECA.SQLSTATE, '0 3 '

call check 'without a HALT handler', UnhandledStop('LITE', "'c', , , ':memory:'", "'"forever"'"), '252 1 -1 / 1'

call check 'done', LITEDISCONNECT('holder') LITEDISCONNECT('waiter'), '0 0'
exit 0
