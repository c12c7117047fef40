/* The private Galera cluster: each of its three ports is another node of one
   Synced cluster, a row committed on one node is on the others, and the
   cluster goes on without a node that is killed, frozen or shut down, and
   takes a restarted or thawed node back with what it missed. The script has
   the cluster of its own (mysql-galera.rexx.server). */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_GALERA_USER',,'ENVIRONMENT')
password = value('DABREL_GALERA_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_GALERA_DATABASE',,'ENVIRONMENT')
control = '"'value('DABREL_GALERA_CONTROL',,'ENVIRONMENT')'"'
folder = '"'value('DABREL_GALERA_DIR',,'ENVIRONMENT')'"'
do n = 1 to 3
  host.n = value('DABREL_GALERA_HOST',,'ENVIRONMENT')':'value('DABREL_GALERA_PORT'n,,'ENVIRONMENT')
end
call check 'the host list', value('DABREL_GALERA_HOSTS',,'ENVIRONMENT'), host.1','host.2','host.3

/* Reads wait for what the cluster committed before them. */
do n = 1 to 3
  call check 'connect to node' n, Connect(n), 0
  call check 'node' n, Node(n), 'node'n 'Synced 3'
end

call check 'table', SQLDEFAULT('n1') SQLCOMMAND('create table t (id int primary key, node char(5))'), '0 0'
call check 'written on node 1', SQLCOMMAND("insert into t values (1, 'node1')") SQLCOMMIT(), '0 0'
call check 'seen on node 2', Ids(2), '1'
call check 'seen on node 3', Ids(3), '1'
call check 'written on node 3', SQLDEFAULT('n3') SQLCOMMAND("insert into t values (3, 'node3')") SQLCOMMIT(), '0 0 0'
call check 'seen on node 1', Ids(1), '1 3'

/* Node 1 killed: its connection is lost, the other two go on as a cluster of
   two, and node 1 comes back with the row written meanwhile. */
control 'kill' folder 1
call check 'node 1 killed', rc, 0
call check 'its connection lost', SQLDEFAULT('n1') SQLCOMMAND('select 1'), '-1 -1'
control 'wait-synced' folder
call check 'two nodes left', rc Node(2), '0 node2 Synced 2'
call check 'written without node 1', SQLDEFAULT('n2') SQLCOMMAND("insert into t values (4, 'node2')") SQLCOMMIT(), '0 0 0'
control 'restart' folder 1
call check 'node 1 back', rc, 0
call check 'reconnect', SQLDISCONNECT('n1') Connect(1), '0 0'
call check 'it caught up', Ids(1) Node(1), '1 3 4 node1 Synced 3'

/* Node 3 frozen: it accepts a connection and never answers it, the others
   drop it from the cluster and commit without it, and once thawed it
   rejoins with what it missed. */
control 'freeze' folder 3
call check 'node 3 frozen', rc, 0
call check 'short connect timeout', SQLVARIABLE('CONNECTTIMEOUT', 1), 0
call time 'R'
call check 'a frozen node does not answer', SQLCONNECT('f', user, password, db, host.3), -1
call check 'given up within the timeout', time('E') < 5, 1
call check 'connect timeout back', SQLVARIABLE('CONNECTTIMEOUT', 0), 0
control 'wait-synced' folder
call check 'frozen node left out', rc Node(1), '0 node1 Synced 2'
call check 'written without node 3', SQLDEFAULT('n1') SQLCOMMAND("insert into t values (5, 'node1')") SQLCOMMIT(), '0 0 0'
control 'thaw' folder 3
control 'wait-synced' folder
call check 'node 3 thawed', rc, 0
call check 'reconnect', SQLDISCONNECT('n3') Connect(3), '0 0'
call check 'it caught up', Ids(3) Node(3), '1 3 4 5 node3 Synced 3'

/* Node 2 shut down cleanly. */
control 'shutdown' folder 2
call check 'node 2 shut down', rc, 0
control 'wait-synced' folder
call check 'two nodes left', rc Node(3), '0 node3 Synced 2'
call check 'its connection lost', SQLDEFAULT('n2') SQLCOMMAND('select 1'), '-1 -1'
call check 'done', SQLDISCONNECT('n1') SQLDISCONNECT('n2') SQLDISCONNECT('n3'), '0 0 0'
exit 0

/* Connects to node N as connection Nn; its reads see every earlier commit. */
Connect: procedure expose user password db host.
  parse arg n
  if SQLCONNECT('n'n, user, password, db, host.n) <> 0 then return SQLCA.SQLERRM
  return SQLCOMMAND('set session wsrep_sync_wait = 1')

/* The name of the node connection Nn reaches, its state and the cluster's size. */
Node: procedure expose SQLCA.
  parse arg n
  if SQLDEFAULT('n'n) <> 0 then return SQLCA.INTERRM
  if SQLCOMMAND('s', "select @@wsrep_node_name as name,",
                     "(select variable_value from information_schema.global_status",
                     " where variable_name = 'wsrep_local_state_comment') as state,",
                     "(select variable_value from information_schema.global_status",
                     " where variable_name = 'wsrep_cluster_size') as size") <> 0 then return SQLCA.SQLERRM
  call SQLCOMMIT
  return s.name.1 s.state.1 s.size.1

/* The ids in t as connection Nn sees them, in order. */
Ids: procedure expose SQLCA.
  parse arg n
  if SQLDEFAULT('n'n) <> 0 then return SQLCA.INTERRM
  if SQLCOMMAND('r', 'select id from t order by id') <> 0 then return SQLCA.SQLERRM
  call SQLCOMMIT
  ids = ''
  do i = 1 to r.id.0
    ids = ids r.id.i
  end
  return strip(ids)
