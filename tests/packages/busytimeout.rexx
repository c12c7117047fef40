/* BUSYTIMEOUT: a connection fails at once on a locked database by default,
   and waits for the lock with a timeout. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'default', LITEVARIABLE('BUSYTIMEOUT'), 0
call check 'not a number', LITEVARIABLE('BUSYTIMEOUT', 'soon'), -7
call check 'connect', LITECONNECT('c', , , 'lock.db'), 0
call check 'table', LITECOMMAND('create table t(a integer)'), 0

/* Another process holds an exclusive lock for two seconds. */
'(printf "begin exclusive;\n"; sleep 2; printf "commit;\n") | sqlite3 lock.db &'
do 100 until rc = -1
  'sleep 0.02'
  call time 'R'
  rc = LITECOMMAND('insert into t values(1)')
end
call check 'locked at once', rc, -1
call check 'message', LITECA.SQLERRM, 'database is locked'
call check 'without waiting', time('E') < 0.5, 1

call check 'wait up to 5 s', LITEVARIABLE('BUSYTIMEOUT', 5000), 0
call time 'R'
call check 'insert waits for the lock', LITECOMMAND('insert into t values(2)'), 0
call check 'and gets it', time('E') > 0.3, 1
call check 'row there', LITECOMMAND('select count(*) as n from t') LITE..N.1, '0 1'

/* The timeout also holds for connections opened later. */
call check 'second connection', LITECONNECT('d', , , 'lock.db'), 0
'(printf "begin exclusive;\n"; sleep 1; printf "commit;\n") | sqlite3 lock.db &'
'sleep 0.3'
call check 'new connection waits too', LITECOMMAND('insert into t values(3)'), 0
exit 0
