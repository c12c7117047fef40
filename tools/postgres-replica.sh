#!/usr/bin/env bash
# A private PostgreSQL primary with a streaming replica on loopback ports, for
# the tests of host lists and failover: the replica is a base backup of the
# primary (pg_basebackup -R -X stream -c fast) that follows it as a hot
# standby, takes read-only sessions, and is promoted on demand. Replication is
# asynchronous, or synchronous (a commit returns once the replica has it) for
# checks that no commit is lost. Both servers have the access rules of
# tools/postgres-server.sh (a password over TCP) and its user and database.
# As root they run as the system user "postgres"; where that user cannot reach
# DIR, the servers live in a folder in /tmp and DIR is a link to it.
#
# Sourced (by tests/run-rexx-test.sh for a script whose .server file says
# "replica" or "replica-sync"):
#   start_postgres_replica DIR [sync]
#                               creates DIR, starts the primary and the
#                               replica, waits until the replica streams (and,
#                               with sync, is the primary's synchronous
#                               standby) and exports
#     PELMAR_REPLICATION_HOSTS  127.0.0.1:PRIMARY_PORT,127.0.0.1:REPLICA_PORT
#     PELMAR_REPLICATION_HOST   127.0.0.1
#     PELMAR_REPLICATION_PRIMARY_PORT, PELMAR_REPLICATION_REPLICA_PORT
#     PELMAR_REPLICATION_PRIMARY_SOCKETS, PELMAR_REPLICATION_REPLICA_SOCKETS
#                               the folders of their sockets
#     PELMAR_REPLICATION_USER, PELMAR_REPLICATION_PASSWORD
#                               the user pelmar and its password (which holds
#                               quotes, as the other private servers' do)
#     PELMAR_REPLICATION_DATABASE
#                               pelmar_test, owned by that user
#     PELMAR_REPLICATION_PRIMARY_ADMIN, PELMAR_REPLICATION_REPLICA_ADMIN
#                               psql command lines that connect as the superuser
#     PELMAR_REPLICATION_DIR    DIR
#     PELMAR_REPLICATION_CONTROL
#                               this script, to run as a command (below)
#                               Without the server programs it says so loudly,
#                               exports PELMAR_REPLICATION_NO_SERVER=1 and
#                               returns 0, so that the tests report themselves
#                               skipped. Should the shell that started it die
#                               without stopping it, a watchdog stops both
#                               servers within a second.
#   stop_postgres_replica       stops both servers started by this shell.
# Run as a command (SERVER is primary or replica):
#   postgres-replica.sh start DIR [sync]   as start_postgres_replica, without
#                                          the watchdog; prints the export lines
#   postgres-replica.sh stop DIR           stops both servers at once
#   postgres-replica.sh kill DIR SERVER    kills the server at once (SIGKILL)
#   postgres-replica.sh restart DIR SERVER starts it again on its port (the old
#                                          primary after a promotion comes back
#                                          as a primary of its own)
#   postgres-replica.sh freeze DIR SERVER  stops all of its processes
#                                          (SIGSTOP): connections to it are
#                                          accepted and never answered
#   postgres-replica.sh thaw DIR SERVER    lets them run again (SIGCONT)
#   postgres-replica.sh promote DIR        promotes the replica; returns when it
#                                          takes writes
#   postgres-replica.sh sync DIR on|off    makes the replica the primary's
#                                          synchronous standby (on: returns
#                                          once it is), or not. While on and
#                                          the replica is down, commits on the
#                                          primary wait.
#   postgres-replica.sh wait-replayed DIR  waits (60 s at most) until the
#                                          replica has replayed all that the
#                                          primary has written
#   postgres-replica.sh sql DIR SERVER STMT
#                                          runs STMT as the superuser on the
#                                          database pelmar_test (unaligned
#                                          output without column names)

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/postgres-server.sh"

_replica_tool=$(realpath "${BASH_SOURCE[0]}")

# The primary's access rules: the private server's, and the replica's
# streaming connection through the socket.
_replica_hba="$_postgres_default_hba
local replication postgres trust"

# Runs a statement as the superuser on SERVER of DIR.
_replica_sql() {
  local dir=$1 server=$2
  shift 2
  local SERVER_SOCKET_DIR SERVER_PORT
  # shellcheck source=/dev/null
  source "$dir/$server/server.env"
  psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$SERVER_SOCKET_DIR" -p "$SERVER_PORT" -U postgres -d pelmar_test -c "$*"
}

# The postmaster's pid of SERVER of DIR, when it runs.
_replica_pid() {
  local pid
  pid=$(head -n 1 "$1/$2/data/postmaster.pid" 2>/dev/null) || return 1
  kill -0 "$pid" 2>/dev/null && echo "$pid"
}

# Sends SIGNAL to the postmaster of SERVER of DIR and to all its processes.
_replica_signal() {
  local dir=$1 server=$2 signal=$3 pid
  pid=$(_replica_pid "$dir" "$server") || return 1
  # shellcheck disable=SC2046 # one pid a word
  kill "-$signal" "$pid" $(ps -o pid= --ppid "$pid")
}

# Runs COMMAND every 0.2 s, for 60 s at most, until it succeeds; else says
# that WHAT did not happen.
_replica_await() {
  local what=$1 _
  shift
  for _ in $(seq 1 300); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "postgres-replica.sh: $what; see the server logs" >&2
  return 1
}

_replica_streams() {
  [ "$(_replica_sql "$1" primary "select count(*) from pg_stat_replication
                                  where application_name = 'replica' and state = 'streaming'
                                  ${2:+and sync_state = 'sync'}")" = 1 ]
}

_replica_replayed() {
  local lsn
  lsn=$(_replica_sql "$1" primary "select pg_current_wal_lsn()") &&
    [ "$(_replica_sql "$1" replica "select pg_last_wal_replay_lsn() >= '$lsn'")" = t ]
}

_replica_writable() {
  [ "$(_replica_sql "$1" replica "select pg_is_in_recovery()")" = f ]
}

# Turns synchronous replication on or off on the primary of DIR.
_replica_sync() {
  local dir=$1 mode=$2 names=
  [ "$mode" = on ] && names=replica
  _replica_sql "$dir" primary "alter system set synchronous_standby_names = '$names'" >/dev/null &&
    _replica_sql "$dir" primary "select pg_reload_conf()" >/dev/null || return 1
  if [ "$mode" = on ]; then
    _replica_await "the replica did not become synchronous" _replica_streams "$dir" sync
  fi
}

# Sets up DIR and starts both servers; writes DIR/replication.env with the
# export lines.
_replica_start() {
  local dir=$1 mode=${2:-}
  _postgres_programs_found "the tests on a PostgreSQL replica" || return 2
  _replica_stop "$dir"
  local user=postgres
  dir=$(server_folder "$dir" "$user" pelmar-replication) || return 1
  _postgres_create "$dir/primary" "$_replica_hba" || return 1

  # The replica: a base backup of the primary, with the settings to follow it.
  local SERVER_BINDIR SERVER_SOCKET_DIR SERVER_PORT SERVER_OPTIONS=
  # shellcheck source=/dev/null
  source "$dir/primary/server.env"
  local bindir=$SERVER_BINDIR sockets=$SERVER_SOCKET_DIR primary_port=$SERVER_PORT options=$SERVER_OPTIONS
  local port
  port=$(free_loopback_port) || { echo "postgres-replica.sh: no free port" >&2; return 1; }
  mkdir -p "$dir/replica/sockets" || return 1
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/replica" "$dir/replica/sockets"
  if ! _postgres_as_owner "$bindir/pg_basebackup" -D "$dir/replica/data" -R -X stream -c fast \
       -h "$sockets" -p "$primary_port" -U postgres -d application_name=replica \
       </dev/null >"$dir/replica/basebackup.log" 2>&1; then
    echo "postgres-replica.sh: pg_basebackup failed; see $dir/replica/basebackup.log" >&2
    head -n 12 "$dir/replica/basebackup.log" >&2
    return 1
  fi
  {
    echo "SERVER_BINDIR='$bindir'"
    echo "SERVER_SOCKET_DIR='$dir/replica/sockets'"
    echo "SERVER_PORT='$port'"
    echo "SERVER_OPTIONS=$(printf '%q' "$options")"
  } >"$dir/replica/server.env"
  _postgres_launch "$dir/replica" || return 1
  _replica_await "the replica does not stream" _replica_streams "$dir" || return 1
  if [ "$mode" = sync ]; then
    _replica_sync "$dir" on || return 1
  fi

  local admin=${_POSTGRES_ADMIN%% -h *}
  {
    printf 'export PELMAR_REPLICATION_HOSTS=%q\n' "127.0.0.1:$primary_port,127.0.0.1:$port"
    printf 'export PELMAR_REPLICATION_HOST=127.0.0.1\n'
    printf 'export PELMAR_REPLICATION_PRIMARY_PORT=%q\n' "$primary_port"
    printf 'export PELMAR_REPLICATION_REPLICA_PORT=%q\n' "$port"
    printf 'export PELMAR_REPLICATION_PRIMARY_SOCKETS=%q\n' "$sockets"
    printf 'export PELMAR_REPLICATION_REPLICA_SOCKETS=%q\n' "$dir/replica/sockets"
    printf 'export PELMAR_REPLICATION_USER=pelmar\n'
    printf 'export PELMAR_REPLICATION_PASSWORD=%q\n' "$_POSTGRES_PASSWORD"
    printf 'export PELMAR_REPLICATION_DATABASE=pelmar_test\n'
    printf 'export PELMAR_REPLICATION_PRIMARY_ADMIN=%q\n' "$_POSTGRES_ADMIN"
    printf 'export PELMAR_REPLICATION_REPLICA_ADMIN=%q\n' \
      "$admin -h $dir/replica/sockets -p $port -U postgres -d postgres"
    printf 'export PELMAR_REPLICATION_DIR=%q\n' "$dir"
    printf 'export PELMAR_REPLICATION_CONTROL=%q\n' "$_replica_tool"
  } >"$dir/replication.env"
  return 0
}

# Stops both servers of DIR at once, frozen ones too.
_replica_stop() {
  local link=$1 dir server
  dir=$(realpath -e "$link" 2>/dev/null) || return 0
  stop_watchdog "$dir/watchdog.pid"
  for server in primary replica; do
    _replica_signal "$dir" "$server" CONT 2>/dev/null
    _postgres_stop_dir "$dir/$server" &
  done
  wait
  remove_server_folder "$link" pelmar-replication
}

start_postgres_replica() {
  start_sourced PELMAR_REPLICATION_NO_SERVER replication.env _replica_start _replica_stop "$_replica_tool" \
    "$1" "${2:-}" || return 1
  [ -n "${PELMAR_REPLICATION_NO_SERVER:-}" ] && return 0
  _PELMAR_REPLICATION_DIR=$PELMAR_REPLICATION_DIR
  echo "Private PostgreSQL primary and replica: $PELMAR_REPLICATION_HOSTS, data in $PELMAR_REPLICATION_DIR" >&2
}

stop_postgres_replica() {
  [ -n "${_PELMAR_REPLICATION_DIR:-}" ] || return 0
  _replica_stop "$_PELMAR_REPLICATION_DIR"
  _PELMAR_REPLICATION_DIR=
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  command=${1:-} dir=${2:-} server=${3:-}
  [ "$command" != start ] && [ -n "$dir" ] && dir=$(realpath -e "$dir")
  [ -n "$dir" ] && dir=$(realpath -m "$dir") && cd / # the servers' user may not reach the caller's folder
  case "$command" in
    start) [ -n "$dir" ] && [[ "$server" =~ ^(sync)?$ ]] ;;
    stop|promote|wait-replayed) [ -n "$dir" ] ;;
    sync) [ -n "$dir" ] && [[ "$server" =~ ^(on|off)$ ]] ;;
    kill|restart|freeze|thaw|sql) [ -n "$dir" ] && [[ "$server" =~ ^(primary|replica)$ ]] ;;
    *) false ;;
  esac || {
    echo "usage: $0 start DIR [sync], stop|promote|wait-replayed DIR, sync DIR on|off," >&2
    echo "       kill|restart|freeze|thaw DIR primary|replica, or sql DIR primary|replica STATEMENT" >&2
    exit 2
  }
  case "$command" in
    start) start_command replication.env _replica_start _replica_stop "$dir" "$server" ;;
    stop) _replica_stop "$dir" ;;
    kill) pid=$(_replica_pid "$dir" "$server") && kill_at_once "$pid" ;;
    restart)
      _replica_pid "$dir" "$server" >/dev/null && { echo "postgres-replica.sh: the $server runs" >&2; exit 1; }
      _postgres_launch "$dir/$server"
      ;;
    freeze) _replica_signal "$dir" "$server" STOP ;;
    thaw) _replica_signal "$dir" "$server" CONT ;;
    promote)
      source "$dir/replica/server.env"
      _postgres_as_owner "$SERVER_BINDIR/pg_ctl" -D "$dir/replica/data" -w -t 60 promote >/dev/null &&
        _replica_await "the replica does not take writes" _replica_writable "$dir"
      ;;
    sync) _replica_sync "$dir" "$server" ;;
    wait-replayed) _replica_await "the replica did not catch up" _replica_replayed "$dir" ;;
    sql) _replica_sql "$dir" "$server" "${@:4}" ;;
  esac
fi
