#!/usr/bin/env bash
# A private MariaDB server for the MySQL tests: its own data folder, socket and
# loopback port, a test database and a user with a password.
#
# Sourced (by tools/run-tests.sh and tests/run-rexx-test.sh):
#   start_private_mariadb DIR   creates DIR, starts the server, exports
#                               MYSQL_UNIX_PORT, MYSQL_TCP_PORT, DABREL_TEST_USER,
#                               DABREL_TEST_PASSWORD, DABREL_TEST_DATABASE,
#                               DABREL_TEST_HOST, DABREL_TEST_HOST6 (::1 when
#                               the loopback has it, else empty),
#                               DABREL_TEST_CLIENT_CNF and
#                               DABREL_TEST_SERVER_DIR. Without a server program
#                               it says so loudly, exports DABREL_TEST_NO_SERVER=1
#                               and returns 0, so that the MySQL tests report
#                               themselves as skipped.
#   stop_private_mariadb        shuts down the server started by this shell.
# Run as a command, for tests that take a server down under a connection:
#   mariadb-server.sh kill DIR     kills the server of DIR at once (SIGKILL)
#   mariadb-server.sh restart DIR  starts it again on the same socket and port

_mariadb_program() {
  local name=$1 dir
  command -v "$name" 2>/dev/null && return 0
  for dir in /usr/sbin /usr/libexec /usr/local/sbin; do
    [ -x "$dir/$name" ] && { echo "$dir/$name"; return 0; }
  done
  return 1
}

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/loopback.sh"

# Starts mariadbd on the data folder of DIR with the settings in DIR/server.env
# (SERVER_USER, the system user it runs as when started by root, and
# SERVER_OPTIONS, an array of further server options, may be left out) and
# any further options given here, and waits until it answers; 0 when it does.
_mariadb_launch() {
  local dir=$1
  shift
  local SERVER_USER=root SERVER_OPTIONS=()
  # shellcheck source=/dev/null
  source "$dir/server.env"
  local user_option=()
  [ "$(id -u)" -eq 0 ] && user_option=(--user="$SERVER_USER")
  "$SERVER_PROGRAM" --no-defaults "${user_option[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" \
    --socket="$SERVER_SOCKET" --port="$SERVER_PORT" --bind-address="$SERVER_BIND" --pid-file="$dir/mariadbd.pid" \
    --log-error="$dir/error.log" --innodb-buffer-pool-size=32M --skip-name-resolve "${SERVER_OPTIONS[@]}" "$@" \
    </dev/null >>"$dir/server.out" 2>&1 &
  echo $! >"$dir/server.pid"
  disown $! 2>/dev/null  # killing it on purpose is no news for the shell
  _mariadb_await "$dir" "did not start" \
    "$SERVER_ADMIN" --no-defaults -S "$SERVER_SOCKET" -uroot --connect-timeout=1 ping
}

# Runs COMMAND every 0.2 s, for 60 s at most, until it succeeds while the
# server of DIR runs; 0 when it does, else says that the server WHAT, with the
# end of its log.
_mariadb_await() {
  local dir=$1 what=$2
  shift 2
  local _
  for _ in $(seq 1 300); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
    sleep 0.2
  done
  echo "mariadb-server.sh: the server in $dir $what; see $dir/error.log" >&2
  tail -n 20 "$dir/error.log" >&2 2>/dev/null
  return 1
}

# 0 when the server programs are here; else says loudly that WHAT will be
# skipped.
_mariadb_programs_found() {
  if { _mariadb_program mariadbd || _mariadb_program mysqld; } >/dev/null &&
     _mariadb_program mariadb-install-db >/dev/null && _mariadb_program mariadb-admin >/dev/null &&
     _mariadb_program mariadb >/dev/null; then
    return 0
  fi
  say_missing "the MariaDB server programs (mariadbd, mariadb-install-db, mariadb-admin, mariadb)" "$1"
  return 1
}

# A fresh password for a test user. It holds quotes, so that every layer that
# passes it on must quote it right.
_mariadb_new_password() {
  echo "pw-$RANDOM$RANDOM'q\"x"
}

# The statements that set up a new server for the tests: no anonymous users,
# a database dabrel_test, and a user dabrel with PASSWORD from each of HOSTS
# with all rights on the dabrel_% databases.
_mariadb_setup_sql() {
  local password=$1 host
  shift
  local sql_password=${password//\\/\\\\}
  sql_password=${sql_password//\'/\\\'}
  echo "DELETE FROM mysql.global_priv WHERE User = ''; FLUSH PRIVILEGES; CREATE DATABASE dabrel_test;"
  for host in "$@"; do
    echo "CREATE USER 'dabrel'@'$host' IDENTIFIED BY '$sql_password';"
    echo "GRANT ALL ON \`dabrel\\_%\`.* TO 'dabrel'@'$host';"
  done
}

# Writes the client option file FILE ([client]: the user dabrel, PASSWORD and
# the further lines given), readable by its owner only.
_mariadb_client_cnf() {
  local file=$1 password=$2
  shift 2
  { echo "[client]"; echo "user=dabrel"; echo "password=\"${password//\"/\\\"}\""; printf '%s\n' "$@"; } >"$file"
  chmod 600 "$file"
}

# Creates a server in DIR (made anew) with further server options and starts
# it, set up by _mariadb_setup_sql, with a client option file DIR/client.cnf
# for its socket. Sets _MARIADB_SOCKET, _MARIADB_PORT, _MARIADB_PASSWORD and
# _MARIADB_HOST6 (::1 when the loopback has it, else empty).
_mariadb_create() {
  local dir=$1
  shift
  local server install admin client
  server=$(_mariadb_program mariadbd) || server=$(_mariadb_program mysqld) || return 1
  install=$(_mariadb_program mariadb-install-db) || return 1
  admin=$(_mariadb_program mariadb-admin) || return 1
  client=$(_mariadb_program mariadb) || return 1

  rm -rf "$dir"
  # A temporary folder of its own: servers set up side by side in one shared
  # folder trip over each other's temporary tables.
  mkdir -p "$dir/data" "$dir/tmp" || return 1
  dir=$(cd "$dir" && pwd)
  # A socket path must stay below the kernel's 108 bytes.
  local socket="$dir/mariadbd.sock"
  if [ ${#socket} -gt 100 ]; then
    socket=$(mktemp -d "${TMPDIR:-/tmp}/mariadb.XXXXXX")/mariadbd.sock
  fi
  local port
  port=$(free_loopback_port) || { echo "mariadb-server.sh: no free port" >&2; return 1; }

  local user_option=()
  [ "$(id -u)" -eq 0 ] && user_option=(--user=root)
  if ! TMPDIR="$dir/tmp" "$install" --no-defaults "${user_option[@]}" --datadir="$dir/data" \
       --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1; then
    echo "mariadb-server.sh: mariadb-install-db failed; see $dir/install.log" >&2
    head -n 12 "$dir/install.log" >&2
    return 1
  fi
  # The IPv6 loopback too, where the machine has one.
  local host6=
  grep -qs '^0\{31\}1 .* lo$' /proc/net/if_inet6 && host6=::1
  cat >"$dir/server.env" <<EOF
SERVER_PROGRAM='$server'
SERVER_ADMIN='$admin'
SERVER_SOCKET='$socket'
SERVER_PORT='$port'
SERVER_BIND='127.0.0.1${host6:+,$host6}'
EOF
  [ $# -gt 0 ] && echo "SERVER_OPTIONS=($(printf '%q ' "$@"))" >>"$dir/server.env"
  _mariadb_launch "$dir" || return 1

  local password
  password=$(_mariadb_new_password)
  if ! _mariadb_setup_sql "$password" localhost 127.0.0.1 ::1 | "$client" --no-defaults -S "$socket" -uroot; then
    echo "mariadb-server.sh: set-up failed" >&2
    return 1
  fi
  # Client settings for the test runner's own set-up statements.
  _mariadb_client_cnf "$dir/client.cnf" "$password" "socket=$socket"
  # The option file the client library reads after the system's.
  printf '[client]\nsocket=%s\n' "$socket" >"$dir/my.cnf"
  _MARIADB_SOCKET=$socket
  _MARIADB_PORT=$port
  _MARIADB_PASSWORD=$password
  _MARIADB_HOST6=$host6
  return 0
}

start_private_mariadb() {
  local dir=$1
  if ! _mariadb_programs_found "the MySQL tests"; then
    export DABREL_TEST_NO_SERVER=1
    return 0
  fi
  _mariadb_create "$dir" || return 1
  dir=$(cd "$dir" && pwd)
  _DABREL_PRIVATE_MARIADB_DIR=$dir
  export MYSQL_UNIX_PORT=$_MARIADB_SOCKET
  export MYSQL_TCP_PORT=$_MARIADB_PORT
  export DABREL_TEST_USER=dabrel
  export DABREL_TEST_PASSWORD=$_MARIADB_PASSWORD
  export DABREL_TEST_DATABASE=dabrel_test
  export DABREL_TEST_HOST=127.0.0.1
  export DABREL_TEST_HOST6=$_MARIADB_HOST6
  export DABREL_TEST_CLIENT_CNF=$dir/client.cnf
  export DABREL_TEST_SERVER_DIR=$dir
  export MARIADB_HOME=$dir
  unset DABREL_TEST_NO_SERVER
  echo "Private MariaDB server: socket $_MARIADB_SOCKET, port $_MARIADB_PORT, data in $dir" >&2
  return 0
}

# Stops the server of DIR: politely first, then by force (the client waits
# for the server to end, which a Galera node that serves a state transfer may
# never do).
_mariadb_stop_dir() {
  local dir=$1
  [ -f "$dir/server.env" ] || return 0
  # shellcheck source=/dev/null
  source "$dir/server.env"
  local pid
  pid=$(cat "$dir/server.pid" 2>/dev/null) || pid=
  timeout -k 1 10 "$SERVER_ADMIN" --no-defaults -S "$SERVER_SOCKET" -uroot --connect-timeout=2 shutdown >/dev/null 2>&1
  if [ -n "$pid" ]; then
    local i
    for i in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  case "$SERVER_SOCKET" in
    "$dir"/*) ;;
    *) rm -rf "$(dirname "$SERVER_SOCKET")" || true ;;
  esac
  return 0
}

stop_private_mariadb() {
  [ -n "${_DABREL_PRIVATE_MARIADB_DIR:-}" ] || return 0
  _mariadb_stop_dir "$_DABREL_PRIVATE_MARIADB_DIR"
  _DABREL_PRIVATE_MARIADB_DIR=
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    kill)
      pid=$(cat "$2/server.pid") && kill_at_once "$pid" || exit 1
      ;;
    restart) _mariadb_launch "$2" || exit 1 ;;
    *) echo "usage: $0 kill|restart DIR" >&2; exit 2 ;;
  esac
fi
