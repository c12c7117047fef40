/* A job on the Galera cluster goes on through the host list: a frozen node is
   passed over within CONNECTTIMEOUT, and with CLUSTERREADY a node that is not
   Synced; node 1 killed under a loop of inserts,
   every commit that returned 0 is on the surviving nodes and, with the
   manual's retry loop, no row is missing or doubled; a commit whose answer
   never came is reported as of unknown outcome and read back before it is
   repeated. The script has the cluster of its own (mysql-failover.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_GALERA_USER',,'ENVIRONMENT')
password = value('DABREL_GALERA_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_GALERA_DATABASE',,'ENVIRONMENT')
hosts = value('DABREL_GALERA_HOSTS',,'ENVIRONMENT')
control = '"'value('DABREL_GALERA_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('DABREL_GALERA_DIR',,'ENVIRONMENT')'"'
do n = 1 to 3
  host.n = value('DABREL_GALERA_HOST',,'ENVIRONMENT')':'value('DABREL_GALERA_PORT'n,,'ENVIRONMENT')
end
call SQLVARIABLE 'CONNECTTIMEOUT', 2
call SQLVARIABLE 'READTIMEOUT', 12  /* above the time the cluster holds commits when a node goes */
call SQLVARIABLE 'CLUSTERREADY', 1
call SQLVARIABLE 'INITCOMMAND', 'SET SESSION wsrep_sync_wait = 1'

/* A frozen first node accepts the connection and never answers: passed over
   when CONNECTTIMEOUT expires. */
control 'freeze' folder 1
call time 'R'
call check 'past the frozen node', Connect(), 0
elapsed = time('E')
call check 'within CONNECTTIMEOUT', elapsed >= 1.5 & elapsed < 4.5, 1
call check 'on node 2', NodeName(), 'node2'
control 'thaw' folder 1
control 'wait-synced' folder
call check 'node 1 back', rc, 0
call check 'table', SQLCOMMAND('create table t (id int auto_increment primary key, k int not null)'), 0

/* A node that is not Synced (desynchronised, as a donor is) is passed over
   as if it were down, with CLUSTERREADY 1 only. */
control 'sql' folder 1 '"SET GLOBAL wsrep_desync = ON"'
call check 'node 1 desynchronised', rc, 0
call check 'passed over', Connect() NodeName(), '0 node2'
call SQLVARIABLE 'CLUSTERREADY', 0
call check 'taken without CLUSTERREADY', Connect() NodeName(), '0 node1'
call SQLVARIABLE 'CLUSTERREADY', 1
call check 'none ready', SQLCONNECT('x', user, password, db, host.1) SQLCA.NATIVECODE, '-1 1047'
call check 'why', SQLCA.SQLERRM,,
  'the node is not ready for queries (wsrep_ready ON, wsrep_local_state_comment Donor/Desynced)'
control 'sql' folder 1 '"SET GLOBAL wsrep_desync = OFF"'
control 'wait-synced' folder
call check 'node 1 synced again', rc, 0

/* The loop of inserts, on node 1; it is killed while the loop runs. The loop
   stores at least 300 rows, and 20 after the job connected again, however
   long the kill takes to land. */
call check 'on node 1', Connect() NodeName(), '0 node1'
rows = 300
unknown = 0; stored = 0; reconnects = 0; last = 20000
do k = 1 while k <= last
  /* the kill lands while the statements around row 100 run */
  if k = 100 then '(sleep 0.05;' control 'kill' folder '1) >/dev/null 2>&1 &'
  outcome = Store(k)
  if wordpos(outcome, 'stored found repeated') > 0 then stored = stored + 1
  if outcome = 'found' | outcome = 'repeated' then unknown = unknown + 1
  if outcome = 'failed' then leave
  committed.k = outcome = 'stored'
  if reconnects > 0 & last = 20000 then last = max(rows, k + 20)
end
rows = k - 1
call check 'every row stored', stored, rows
call check 'went on without node 1', NodeName() \= 'node1', 1
say '# commits of unknown outcome:' unknown
control 'wait-synced' folder
call check 'node 1 gone', rc, 0
do n = 2 to 3
  call check 'no row missing or doubled on node' n, Rows(n), rows rows
  missing = 0
  do k = 1 to rows
    if committed.k & \Has(n, k) then missing = missing + 1
  end
  call check 'every commit that returned 0 on node' n, missing, 0
end

/* A commit whose answer never comes: its node frozen before it, the commit
   fails when READTIMEOUT expires, as a commit of unknown outcome; the node
   is then killed, the job reads back on another node, finds nothing and
   repeats the row once. */
control 'restart' folder 1
call check 'node 1 restarted', rc, 0
call check 'again', Connect(), 0
here = NodeName()
parse var here 'node' frozen
call check 'a row', SQLCOMMAND('insert into t (k) values (0)'), 0
control 'freeze' folder frozen
call time 'R'
call check 'the commit gets no answer', SQLCOMMIT(), -1
call check 'within READTIMEOUT', time('E') < 16, 1
call check 'lost on the way', Lost(), 1
control 'kill' folder frozen
call check 'read back and repeated', Store(0, 'known'), 'repeated'
call check 'on another node', NodeName() \= here, 1
call check 'once', Count(0), 1
call SQLDISCONNECT 'job'
exit 0

/* Connects the job through the host list. */
Connect: procedure expose user password db hosts
  call SQLDISCONNECT 'job'
  return SQLCONNECT('job', user, password, db, hosts)

/* The manual's retry loop: stores row k once, whatever fails. "stored",
   "found" (a commit of unknown outcome had been applied), "repeated" (it
   had not, and the row was stored again), or "failed". With "known" the
   first attempt is the one that just failed. */
Store: procedure expose hosts user password db reconnects SQLCA.
  parse arg k, known
  failedBefore = known = 'known'
  if failedBefore then call Reconnect
  do attempt = 1 to 6
    if failedBefore then
      if Count(k) = 1 then return 'found'
    if SQLCOMMAND(, 'insert into t (k) values (?)', 'INTEGER', k) = 0 then
      if SQLCOMMIT() = 0 then do
        if failedBefore then return 'repeated'
        return 'stored'
      end
    failedBefore = 1
    failed = SQLCA.SQLSTATE
    call SQLROLLBACK
    if failed \= '40001' then call Reconnect
  end
  say '# row' k 'not stored:' SQLCA.SQLERRM
  return 'failed'

Reconnect: procedure expose hosts user password db reconnects SQLCA.
  reconnects = reconnects + 1
  do 20 until SQLCONNECT('job', user, password, db, hosts) = 0
    call SQLDISCONNECT 'job'
    'sleep 0.5'
  end
  return

/* The rows of k on the job's connection, or -1. */
Count: procedure expose SQLCA.
  parse arg k
  if SQLCOMMAND('c', 'select count(*) as n from t where k = ?', 'INTEGER', k) \= 0 then return -1
  call SQLCOMMIT
  return c.n.1

/* 1 when the last failure was a lost connection (its answer never came). */
Lost: procedure expose SQLCA.
  return wordpos(SQLCA.NATIVECODE, '2006 2013') > 0 | SQLCA.SQLSTATE = '08007'

NodeName: procedure expose SQLCA.
  if SQLCOMMAND('w', 'select @@wsrep_node_name as name') \= 0 then return SQLCA.SQLERRM
  call SQLCOMMIT
  return w.name.1

/* On node N: the count of rows and the count of distinct k. */
Rows: procedure expose user password db host. SQLCA.
  parse arg n
  call SQLCONNECT 'check', user, password, db, host.n
  call SQLCOMMAND 'r', 'select count(*) as c, count(distinct k) as d from t where k > 0'
  call SQLDISCONNECT 'check'
  return r.c.1 r.d.1

/* 1 when node N holds row k. */
Has: procedure expose user password db host. SQLCA.
  parse arg n, k
  if SQLDEFAULT('check'n) \= 0 then call SQLCONNECT 'check'n, user, password, db, host.n
  call SQLCOMMAND 'h', 'select count(*) as c from t where k = ?', 'INTEGER', k
  call SQLCOMMIT
  return h.c.1 = 1
