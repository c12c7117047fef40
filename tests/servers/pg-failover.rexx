/* A job on a PostgreSQL primary with a synchronous streaming replica goes on
   through the host list: a frozen server is passed over within
   CONNECTTIMEOUT; with target_session_attrs=read-write only the primary is
   taken; the primary killed under a loop of inserts and the replica
   promoted, the job reaches the new primary, every commit that returned 0 is
   there and, with the manual's retry loop, no row is missing or doubled. The
   script has the servers of its own (pg-failover.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('PELMAR_REPLICATION_USER',,'ENVIRONMENT')
password = value('PELMAR_REPLICATION_PASSWORD',,'ENVIRONMENT')
db = value('PELMAR_REPLICATION_DATABASE',,'ENVIRONMENT')
host = value('PELMAR_REPLICATION_HOST',,'ENVIRONMENT')
primary = host':'value('PELMAR_REPLICATION_PRIMARY_PORT',,'ENVIRONMENT')
replica = host':'value('PELMAR_REPLICATION_REPLICA_PORT',,'ENVIRONMENT')
control = '"'value('PELMAR_REPLICATION_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('PELMAR_REPLICATION_DIR',,'ENVIRONMENT')'"'
call PGVARIABLE 'CONNECTTIMEOUT', 2

/* The replica frozen: passed over when CONNECTTIMEOUT expires. */
control 'freeze' folder 'replica'
call time 'R'
call check 'past the frozen server', PGCONNECT('f', user, password, db, replica','primary), 0
elapsed = time('E')
call check 'within CONNECTTIMEOUT', elapsed >= 1.5 & elapsed < 4.5, 1
call check 'on the primary', InRecovery('f'), 'f'
call PGDISCONNECT 'f'
control 'thaw' folder 'replica'

/* Only a server that takes writes, whichever comes first in the list. */
hosts = replica','primary
call value 'PGTARGETSESSIONATTRS', 'read-write', 'ENVIRONMENT'
call check 'the replica passed over', Connect() InRecovery('job'), '0 f'
call check 'a connection string with lists', PGCONNECT('s', user, password, db, 'host='host','host,
  'port='value('PELMAR_REPLICATION_REPLICA_PORT',,'ENVIRONMENT')','value('PELMAR_REPLICATION_PRIMARY_PORT',,'ENVIRONMENT'),
  'target_session_attrs=read-write') InRecovery('s') PGDISCONNECT('s'), '0 f 0'
call check 'table', PGDEFAULT('job') PGCOMMAND('create table t (id serial primary key, k int not null)') PGCOMMIT(),,
  '0 0 0'

/* The loop of inserts; the primary is killed and the replica promoted while
   it runs. */
rows = 300
stored = 0; unknown = 0
do k = 1 to rows
  if k = 100 then
    '(sleep 0.05;' control 'kill' folder 'primary; : > primary.killed;' control 'promote' folder ') >/dev/null 2>&1 &'
  /* On a loaded machine the kill may start late: it comes before the last hundred rows. */
  if k = 200 then
    do 400 while stream('primary.killed', 'C', 'QUERY EXISTS') = ''
      'sleep 0.05'
    end
  outcome = Store(k)
  if wordpos(outcome, 'stored found repeated') > 0 then stored = stored + 1
  if outcome = 'found' | outcome = 'repeated' then unknown = unknown + 1
  if outcome = 'failed' then leave
  committed.k = outcome = 'stored'
end
say '# commits of unknown outcome:' unknown
call check 'every row stored', stored, rows
call check 'on the promoted replica', InRecovery('job'), 'f'
call check 'no row missing or doubled', PGCOMMAND('r', 'select count(*) as c, count(distinct k) as d from t') r.c.1 r.d.1,,
  '0' rows rows
missing = 0
do k = 1 to rows
  if committed.k & Count(k) \= 1 then missing = missing + 1
end
call check 'every commit that returned 0', missing, 0
call PGDISCONNECT 'job'
exit 0

Connect: procedure expose user password db hosts
  call PGDISCONNECT 'job'
  return PGCONNECT('job', user, password, db, hosts)

/* The manual's retry loop: stores row k once, whatever fails: "stored",
   "found" (a commit of unknown outcome had been applied), "repeated" (it had
   not, and the row was stored again), or "failed". */
Store: procedure expose hosts user password db PGCA.
  parse arg k
  failedBefore = 0
  do attempt = 1 to 6
    if failedBefore then
      if Count(k) = 1 then return 'found'
    if PGCOMMAND(, 'insert into t (k) values ($1)', 'INTEGER', k) = 0 then
      if PGCOMMIT() = 0 then do
        if failedBefore then return 'repeated'
        return 'stored'
      end
    failedBefore = 1
    failed = PGCA.SQLSTATE
    call PGROLLBACK
    if failed \= '40001' & failed \= '40P01' then call Reconnect
  end
  say '# row' k 'not stored:' PGCA.SQLERRM
  return 'failed'

/* Connects again through the host list until a server that takes writes answers. */
Reconnect: procedure expose hosts user password db PGCA.
  do 40 until Connect() = 0
    'sleep 0.5'
  end
  return

/* The rows of k on the job's connection, or -1. */
Count: procedure expose PGCA.
  parse arg k
  if PGCOMMAND('c', 'select count(*) as n from t where k = $1', 'INTEGER', k) \= 0 then return -1
  call PGCOMMIT
  return c.n.1

InRecovery: procedure expose PGCA.
  parse arg connection
  call PGDEFAULT connection
  if PGCOMMAND('i', 'select pg_is_in_recovery() as r') \= 0 then return PGCA.SQLERRM
  call PGCOMMIT
  return i.r.1
