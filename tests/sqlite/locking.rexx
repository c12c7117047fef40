/* Locks held by another connection or another process: the engine's refusal
   arrives as -1 with its message, and the script goes on. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c1', , , 'locked.db'), 0
call check 'create', LITECOMMAND('create table t(a)') LITECOMMAND('insert into t values(1)'), '0 0'

/* Two connections of this script. */
call check 'second connection', LITECONNECT('c2', , , 'locked.db'), 0
call check 'c1 writes', LITEDEFAULT('c1') LITECOMMAND('begin immediate') LITECOMMAND('insert into t values(2)'), '0 0 0'
call check 'c2 refused', LITEDEFAULT('c2') LITECOMMAND('insert into t values(3)'), '0 -1'
call check 'c2 message', LITECA.SQLERRM, 'database is locked'
call check 'c2 still reads', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 1'
call check 'c1 commits', LITEDEFAULT('c1') LITECOMMIT(), '0 0'
call check 'c2 writes now', LITEDEFAULT('c2') LITECOMMAND('insert into t values(3)'), '0 0'
call check 'c2 closed', LITEDISCONNECT('c2') LITEDEFAULT('c1'), '0 0'

/* Another process holds a write lock. */
call check 'holder started', Hold('begin immediate'), 1
call check 'write refused', LITECOMMAND('insert into t values(4)'), -1
call check 'write message', LITECA.SQLERRM LITECA.SQLCODE LITECA.INTCODE, 'database is locked -1 -1'
call check 'write text', LITECA.SQLTEXT, 'insert into t values(4)'
call check 'named write refused', LITEPREPARE('w', 'insert into t values(?)') LITEEXECUTE('w', 'INT', 4), '0 -1'
call check 'named message', LITECA.SQLERRM, 'database is locked'
call check 'commit refused', LITECOMMAND('begin') LITECOMMAND('insert into t values(4)') LITECA.SQLERRM, '0 -1 database is locked'
call check 'rollback', LITEROLLBACK(), 0
call check 'reads go on', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 3'
call check 'holder ended', Release(), 1
call check 'the same statement runs again', LITEEXECUTE('w', 'INT', 4) LITECA.ROWCOUNT, '0 1'
call check 'holder''s row', LITECOMMAND('select count(*) as n from t where a = 99') lite..n.1, '0 1'

/* Another process holds an exclusive lock: even reading the schema waits. */
call check 'new connection', LITECONNECT('c3', , , 'locked.db'), 0
call check 'exclusive holder started', Hold('begin exclusive'), 1
call check 'query refused', LITECOMMAND('select count(*) as n from t'), -1
call check 'query message', LITECA.SQLERRM, 'database is locked'
call check 'tables refused', LITETABLES() LITECA.SQLERRM, '-1 database is locked'
call check 'columns refused', LITECOLUMNS(, , , 't') LITECA.SQLERRM, '-1 database is locked'
call check 'columns text', LITECA.SQLTEXT, 'PRAGMA table_info("t");'
call check 'prepare refused', LITEPREPARE('q', 'select a from t') LITECA.SQLERRM, '-1 database is locked'
call check 'exclusive holder ended', Release(), 1
call check 'columns after release', LITECOLUMNS(, , , 't') lite..column_name.0, '0 1'
call check 'query after release', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 6'
exit 0

/* Starts a sqlite3 process that runs statement on locked.db and holds its
   lock until the file "release" appears, then inserts 99 and commits; 1 once
   it holds the lock. The process ends itself within a minute. */
Hold:
  call Remove 'ready' 'release' 'done'
  address system "((printf '%s;\n.system touch ready\n' '"arg(1)"';",
    "while [ ! -e release ]; do sleep 0.05; done; printf 'insert into t values(99);\ncommit;\n')",
    "| timeout -k 5 60 sqlite3 locked.db > holder.out 2>&1; touch done) </dev/null >/dev/null 2>&1 &"
  return WaitFor('ready')

/* Lets the holder go; 1 once it has ended. */
Release:
  address system 'touch release'
  return WaitFor('done')

WaitFor: procedure
  parse arg file
  do 1200 while stream(file, 'c', 'query exists') == ''
    address system 'sleep 0.05'
  end
  return stream(file, 'c', 'query exists') \== ''

Remove: procedure
  parse arg files
  address system 'rm -f' files
  return
