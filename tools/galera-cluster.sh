#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster on loopback ports, for the tests
# of host lists and failover: each node has its own data folder, socket, SQL
# port and Galera ports (group communication, incremental and full state
# transfer); node 1 bootstraps the cluster, nodes 2 and 3 join it by an rsync
# state transfer. As root the servers run as the system user "mysql", which
# then owns the cluster's folder; where that user cannot reach DIR, the
# cluster lives in a folder in /tmp and DIR is a link to it.
#
# Sourced (by tests/run-rexx-test.sh for a script whose .server file says
# "galera"):
#   start_galera_cluster DIR    creates DIR, starts the three nodes, waits until
#                               all three are Synced and exports
#     DABREL_GALERA_HOSTS       127.0.0.1:PORT1,127.0.0.1:PORT2,127.0.0.1:PORT3
#     DABREL_GALERA_HOST        127.0.0.1
#     DABREL_GALERA_PORT1..3    each node's SQL port
#     DABREL_GALERA_SOCKET1..3  each node's socket
#     DABREL_GALERA_USER, DABREL_GALERA_PASSWORD
#                               a user with all rights on dabrel_% databases
#                               (the password holds quotes, as the other
#                               private servers' do)
#     DABREL_GALERA_DATABASE    dabrel_test, made empty
#     DABREL_GALERA_CLIENT_CNF  a client option file ([client]: that user and
#                               password, no host) for mariadb --defaults-file
#     DABREL_GALERA_DIR         DIR
#     DABREL_GALERA_CONTROL     this script, to run as a command (below)
#                               Without the server programs or the Galera
#                               provider it says so loudly, exports
#                               DABREL_GALERA_NO_SERVER=1 and returns 0, so that
#                               the tests report themselves skipped. Should the
#                               shell that started it die without stopping it,
#                               a watchdog stops the cluster within a second.
#   stop_galera_cluster         stops the cluster started by this shell and
#                               every process of it.
# Run as a command (N is a node: 1, 2 or 3):
#   galera-cluster.sh start DIR         as start_galera_cluster, without the
#                                       watchdog; prints the export lines
#   galera-cluster.sh stop DIR          kills every node (its data is gone
#                                       when the cluster lives in /tmp)
#   galera-cluster.sh kill DIR N        kills node N at once (SIGKILL)
#   galera-cluster.sh shutdown DIR N    shuts node N down cleanly
#   galera-cluster.sh restart DIR N     starts node N again (it joins the
#                                       others by a state transfer) and waits
#                                       until it is Synced
#   galera-cluster.sh freeze DIR N      stops node N's process (SIGSTOP): it
#                                       keeps its sockets but answers nothing
#   galera-cluster.sh thaw DIR N        lets it run again (SIGCONT)
#   galera-cluster.sh wait-synced DIR   waits (60 s at most) until every node
#                                       that runs and is not frozen is Synced
#                                       in one cluster of that many nodes
#   galera-cluster.sh sql DIR N STMT    runs STMT on node N as root (batch
#                                       output), for a test's own checks
# A frozen node drops out of the cluster after about 6 s (evs timeouts made
# shorter than Galera's defaults); until then the others hold their commits.

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/mariadb-server.sh"

_galera_tool=$(realpath "${BASH_SOURCE[0]}")
_galera_provider=/usr/lib/galera/libgalera_smm.so
_galera_nodes=(1 2 3)

# Runs a command as the owner of the cluster's files.
_galera_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u mysql -- "$@"
  else
    "$@"
  fi
}

# A statement on node N of DIR as root through its socket; prints the result
# in batch form without column names.
_galera_sql() {
  local dir=$1 node=$2
  shift 2
  local SERVER_SOCKET
  # shellcheck source=/dev/null
  source "$dir/node$node/server.env"
  mariadb --no-defaults -S "$SERVER_SOCKET" -uroot --connect-timeout=2 -N -B -e "$*"
}

# 0 when node N of DIR answers, is Synced and in a cluster of SIZE nodes (any
# size for "any").
_galera_synced() {
  local state
  state=$(_galera_sql "$1" "$2" "select group_concat(variable_value order by variable_name)
                                  from information_schema.global_status
                                  where variable_name in ('wsrep_local_state_comment', 'wsrep_cluster_size')" 2>/dev/null)
  [ "${state#*,}" = Synced ] && { [ "$3" = any ] || [ "${state%%,*}" = "$3" ]; }
}

# The pid of node N's server, when it runs.
_galera_pid() {
  local pid
  pid=$(cat "$1/node$2/server.pid" 2>/dev/null) || return 1
  kill -0 "$pid" 2>/dev/null && echo "$pid"
}

# Waits until every node of DIR that runs and is not frozen is Synced in a
# cluster of that many nodes.
_galera_wait_synced() {
  local dir=$1 node pid _ live
  for _ in $(seq 1 300); do
    live=()
    for node in "${_galera_nodes[@]}"; do
      pid=$(_galera_pid "$dir" "$node") && ! process_frozen "$pid" && live+=("$node")
    done
    local all=1
    for node in "${live[@]}"; do
      _galera_synced "$dir" "$node" "${#live[@]}" || { all=0; break; }
    done
    [ $all -eq 1 ] && [ ${#live[@]} -gt 0 ] && return 0
    sleep 0.2
  done
  echo "galera-cluster.sh: the nodes of $dir did not come together; see $dir/node*/error.log" >&2
  return 1
}

# Starts node N of DIR (further arguments go to the server) and waits until it
# answers and is Synced.
_galera_launch_node() {
  local dir=$1 node=$2
  shift 2
  _mariadb_launch "$dir/node$node" "$@" &&
    _mariadb_await "$dir/node$node" "did not reach Synced" _galera_synced "$dir" "$node" any
}

# Sets up DIR and starts the cluster; writes DIR/cluster.env with the export
# lines. Prints nothing on success but the folder it made.
_galera_start() {
  local dir=$1 skipped="the tests on a Galera cluster"
  _mariadb_programs_found "$skipped" || return 2
  local missing=()
  [ -f "$_galera_provider" ] || missing+=("$_galera_provider (galera-4)")
  command -v rsync >/dev/null || missing+=(rsync)
  if [ "$(id -u)" -eq 0 ] && ! id mysql >/dev/null 2>&1; then missing+=("the user mysql"); fi
  if [ ${#missing[@]} -gt 0 ]; then
    say_missing "${missing[*]}" "$skipped"
    return 2
  fi
  local server install admin
  server=$(_mariadb_program mariadbd) || server=$(_mariadb_program mysqld)
  install=$(_mariadb_program mariadb-install-db)
  admin=$(_mariadb_program mariadb-admin)

  _galera_stop "$dir"
  local server_user=root
  [ "$(id -u)" -eq 0 ] && server_user=mysql
  dir=$(server_folder "$dir" "$server_user" dabrel-galera) || return 1

  local ports
  read -r -a ports <<<"$(free_loopback_ports 12)" || { echo "galera-cluster.sh: no free ports" >&2; return 1; }
  local members=() node
  for node in "${_galera_nodes[@]}"; do
    members+=("127.0.0.1:${ports[node * 4 - 3]}")
  done
  local gcomm
  gcomm=$(IFS=,; echo "${members[*]}")
  for node in "${_galera_nodes[@]}"; do
    local nd=$dir/node$node sql_port=${ports[node * 4 - 4]} group_port=${ports[node * 4 - 3]}
    local ist_port=${ports[node * 4 - 2]} sst_port=${ports[node * 4 - 1]}
    mkdir -p "$nd/data" "$nd/tmp" || return 1
    local provider_options="gmcast.listen_addr=tcp://127.0.0.1:$group_port;ist.recv_addr=127.0.0.1:$ist_port"
    provider_options+=";gcache.size=32M;evs.keepalive_period=PT0.5S;evs.inactive_check_period=PT0.5S"
    provider_options+=";evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S;evs.install_timeout=PT6S"
    local options=(--binlog-format=ROW --innodb-autoinc-lock-mode=2 --innodb-log-file-size=16M
                   --innodb-flush-log-at-trx-commit=2 --wsrep-on=ON --wsrep-provider="$_galera_provider"
                   --wsrep-cluster-name=dabrel-test --wsrep-cluster-address="gcomm://$gcomm"
                   --wsrep-node-name="node$node" --wsrep-node-address=127.0.0.1
                   --wsrep-provider-options="$provider_options" --wsrep-sst-method=rsync
                   --wsrep-sst-receive-address="127.0.0.1:$sst_port")
    {
      echo "SERVER_PROGRAM='$server'"
      echo "SERVER_ADMIN='$admin'"
      echo "SERVER_SOCKET='$nd/mariadbd.sock'"
      echo "SERVER_PORT='$sql_port'"
      echo "SERVER_BIND='127.0.0.1'"
      echo "SERVER_USER='$server_user'"
      echo "SERVER_OPTIONS=($(printf '%q ' "${options[@]}"))"
    } >"$nd/server.env"
  done
  [ "$(id -u)" -eq 0 ] && chown -R mysql: "$dir"

  if ! TMPDIR="$dir/node1/tmp" _galera_as_owner "$install" --no-defaults --user="$server_user" \
       --datadir="$dir/node1/data" --auth-root-authentication-method=normal --skip-test-db \
       >"$dir/install.log" 2>&1; then
    echo "galera-cluster.sh: mariadb-install-db failed; see $dir/install.log" >&2
    head -n 12 "$dir/install.log" >&2
    return 1
  fi
  _galera_launch_node "$dir" 1 --wsrep-new-cluster || return 1

  local password
  password=$(_mariadb_new_password)
  if ! _galera_sql "$dir" 1 "$(_mariadb_setup_sql "$password" localhost 127.0.0.1)"; then
    echo "galera-cluster.sh: set-up failed" >&2
    return 1
  fi
  # The joiners receive node 1's data folder whole; both at once.
  local joiners=()
  for node in "${_galera_nodes[@]:1}"; do
    _galera_launch_node "$dir" "$node" &
    joiners+=($!)
  done
  local failed=0 pid
  for pid in "${joiners[@]}"; do
    wait "$pid" || failed=1
  done
  [ $failed -eq 0 ] && _galera_wait_synced "$dir" || return 1

  _mariadb_client_cnf "$dir/client.cnf" "$password"
  local hosts=()
  for node in "${_galera_nodes[@]}"; do
    hosts+=("127.0.0.1:${ports[node * 4 - 4]}")
  done
  {
    printf 'export DABREL_GALERA_HOSTS=%q\n' "$(IFS=,; echo "${hosts[*]}")"
    printf 'export DABREL_GALERA_HOST=127.0.0.1\n'
    for node in "${_galera_nodes[@]}"; do
      printf 'export DABREL_GALERA_PORT%s=%q\n' "$node" "${ports[node * 4 - 4]}"
      printf 'export DABREL_GALERA_SOCKET%s=%q\n' "$node" "$dir/node$node/mariadbd.sock"
    done
    printf 'export DABREL_GALERA_USER=dabrel\n'
    printf 'export DABREL_GALERA_PASSWORD=%q\n' "$password"
    printf 'export DABREL_GALERA_DATABASE=dabrel_test\n'
    printf 'export DABREL_GALERA_CLIENT_CNF=%q\n' "$dir/client.cnf"
    printf 'export DABREL_GALERA_DIR=%q\n' "$dir"
    printf 'export DABREL_GALERA_CONTROL=%q\n' "$_galera_tool"
  } >"$dir/cluster.env"
  return 0
}

# Stops every node of DIR at once (SIGKILL: a fresh start makes the data anew,
# and a node that is a donor of a state transfer can hang in a polite
# shutdown), and the rsync daemon of a state transfer it left behind.
_galera_stop() {
  local link=$1 node dir pid
  dir=$(realpath -e "$link" 2>/dev/null) || return 0
  stop_watchdog "$dir/watchdog.pid"
  for node in "${_galera_nodes[@]}"; do
    pid=$(_galera_pid "$dir" "$node") && kill_at_once "$pid"
  done
  local file
  for file in "$dir"/node*/data/rsync_sst.pid; do
    [ -f "$file" ] && kill -9 "$(cat "$file")" 2>/dev/null
  done
  remove_server_folder "$link" dabrel-galera
}

start_galera_cluster() {
  start_sourced DABREL_GALERA_NO_SERVER cluster.env _galera_start _galera_stop "$_galera_tool" "$1" || return 1
  [ -n "${DABREL_GALERA_NO_SERVER:-}" ] && return 0
  _DABREL_GALERA_DIR=$DABREL_GALERA_DIR
  echo "Private Galera cluster: $DABREL_GALERA_HOSTS, data in $DABREL_GALERA_DIR" >&2
}

stop_galera_cluster() {
  [ -n "${_DABREL_GALERA_DIR:-}" ] || return 0
  _galera_stop "$_DABREL_GALERA_DIR"
  _DABREL_GALERA_DIR=
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  command=${1:-} dir=${2:-} node=${3:-}
  [ "$command" != start ] && [ -n "$dir" ] && dir=$(realpath -e "$dir")
  case "$command" in
    start|stop|wait-synced) [ -n "$dir" ] ;;
    kill|shutdown|restart|freeze|thaw|sql) [ -n "$dir" ] && [[ "$node" =~ ^[123]$ ]] ;;
    *) false ;;
  esac || {
    echo "usage: $0 start|stop|wait-synced DIR, or kill|shutdown|restart|freeze|thaw DIR N, or sql DIR N STATEMENT" >&2
    exit 2
  }
  case "$command" in
    start) start_command cluster.env _galera_start _galera_stop "$dir" ;;
    stop) _galera_stop "$dir" ;;
    kill)
      pid=$(_galera_pid "$dir" "$node") && kill_at_once "$pid" || exit 1
      ;;
    shutdown)
      pid=$(_galera_pid "$dir" "$node") || exit 1
      _mariadb_stop_dir "$dir/node$node"
      ;;
    restart)
      _galera_pid "$dir" "$node" >/dev/null && { echo "galera-cluster.sh: node $node runs" >&2; exit 1; }
      _galera_launch_node "$dir" "$node" || exit 1
      ;;
    freeze) pid=$(_galera_pid "$dir" "$node") && kill -STOP "$pid" ;;
    thaw) pid=$(_galera_pid "$dir" "$node") && kill -CONT "$pid" ;;
    wait-synced) _galera_wait_synced "$dir" ;;
    sql) _galera_sql "$dir" "$node" "${@:4}" ;;
  esac
fi
