/* The private PostgreSQL primary and its streaming replica: the replica
   serves read-only sessions with what the primary committed, synchronous
   replication makes a commit wait for the replica, and once the primary is
   killed and the replica promoted, it takes writes and holds every commit
   made before. The script has the servers of its own
   (pg-replica.rexx.server: synchronous replication). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_REPLICATION_USER',,'ENVIRONMENT')
password = value('PELMAR_REPLICATION_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_REPLICATION_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_REPLICATION_HOST',,'ENVIRONMENT')
primary = host':'value('PELMAR_REPLICATION_PRIMARY_PORT',,'ENVIRONMENT')
replica = host':'value('PELMAR_REPLICATION_REPLICA_PORT',,'ENVIRONMENT')
control = '"'value('PELMAR_REPLICATION_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('PELMAR_REPLICATION_DIR',,'ENVIRONMENT')'"'
call check 'the host list', value('PELMAR_REPLICATION_HOSTS',,'ENVIRONMENT'), primary','replica

call check 'connect to the primary', PGCONNECT('p', user, password, db, primary), 0
call check 'connect to the replica', PGCONNECT('r', user, password, db, replica), 0
call check 'which is which', Recovery('p') Recovery('r'), 'f t'

call check 'written on the primary', PGDEFAULT('p') PGCOMMAND('create table t (n int)'),
  PGCOMMAND('insert into t values (1)') PGCOMMIT(), '0 0 0 0'
control 'wait-replayed' folder
call check 'replayed', rc, 0
call check 'read on the replica', Rows('r'), '1'
call check 'which writes nothing', PGDEFAULT('r') PGCOMMAND('insert into t values (0)') PGCA.SQLSTATE,,
  '0 -1 25006'
call check 'its transaction ended', PGROLLBACK(), 0

/* Synchronous: with the replica frozen, a commit on the primary waits until
   the replica is thawed (two seconds later); without synchronous replication
   it does not wait. */
call check 'insert', PGDEFAULT('p') PGCOMMAND('insert into t values (2)'), '0 0'
control 'freeze' folder 'replica'
call check 'replica frozen', rc, 0
'(sleep 2;' control 'thaw' folder 'replica) >/dev/null 2>&1 &'
call time 'R'
call check 'commit', PGCOMMIT(), 0
call check 'the commit waited for the replica', time('E') >= 1.5, 1
control 'sync' folder 'off'
call check 'asynchronous', rc, 0
control 'freeze' folder 'replica'
call check 'insert', PGCOMMAND('insert into t values (3)'), 0
call time 'R'
call check 'commit', PGCOMMIT(), 0
call check 'the commit did not wait', time('E') < 1, 1
control 'thaw' folder 'replica'
control 'sync' folder 'on'
call check 'synchronous again', rc, 0
call check 'insert', PGCOMMAND('insert into t values (4)') PGCOMMIT(), '0 0'

/* Failover: the primary killed, the replica promoted. */
control 'kill' folder 'primary'
call check 'primary killed', rc, 0
call check 'its connection lost', PGDEFAULT('p') PGCOMMAND('select 1') PGCA.SQLSTATE, '0 -1 08006'
control 'promote' folder
call check 'replica promoted', rc, 0
call check 'it holds every commit', Rows('r') Recovery('r'), '1 2 3 4 f'
call check 'and takes writes', PGDEFAULT('r') PGCOMMAND('insert into t values (5)') PGCOMMIT(), '0 0 0'
/* The host list in a connection string finds the one that takes writes. */
ports = value('PELMAR_REPLICATION_PRIMARY_PORT',,'ENVIRONMENT')','value('PELMAR_REPLICATION_REPLICA_PORT',,'ENVIRONMENT')
call check 'host list', PGCONNECT('h', user, password, db,,
  'host='host','host 'port='ports 'target_session_attrs=read-write'), 0
call check 'reaches the promoted replica', Rows('h'), '1 2 3 4 5'
call check 'done', PGDISCONNECT('p') PGDISCONNECT('r') PGDISCONNECT('h'), '0 0 0'
exit 0

/* 't' when connection NAME reaches a server in recovery (a replica), else 'f'. */
Recovery: procedure expose PGCA.
  parse arg name
  if PGDEFAULT(name) <> 0 then return PGCA.INTERRM
  if PGCOMMAND('s', 'select pg_is_in_recovery() as r') <> 0 then return PGCA.SQLERRM
  call PGROLLBACK
  return s.r.1

/* The values in t as connection NAME sees them, in order. */
Rows: procedure expose PGCA.
  parse arg name
  if PGDEFAULT(name) <> 0 then return PGCA.INTERRM
  if PGCOMMAND('s', 'select n from t order by n') <> 0 then return PGCA.SQLERRM
  call PGROLLBACK
  values = ''
  do i = 1 to s.n.0
    values = values s.n.i
  end
  return strip(values)
