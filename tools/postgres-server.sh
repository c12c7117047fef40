#!/usr/bin/env bash
# A private PostgreSQL server for the PostgreSQL tests: its own data folder,
# socket folder and loopback port, password authentication for TCP, a test
# database and a user with a password.
#
# Sourced (by tools/run-tests.sh and tests/run-rexx-test.sh):
#   start_private_postgres DIR  creates DIR, starts the server, exports
#                               PGHOST (the socket folder), PGPORT,
#                               PELMAR_TEST_USER, PELMAR_TEST_PASSWORD,
#                               PELMAR_TEST_DATABASE, PELMAR_TEST_HOST,
#                               PELMAR_TEST_ADMIN (a psql command line that
#                               connects as the server's superuser) and
#                               PELMAR_TEST_SERVER_DIR. Without the server
#                               programs it says so loudly, exports
#                               PELMAR_TEST_NO_SERVER=1 and returns 0, so that
#                               the PostgreSQL tests report themselves skipped.
#   stop_private_postgres       shuts down the server started by this shell.
# Run as a command, for tests that take a server down under a connection:
#   postgres-server.sh kill DIR     kills the server of DIR at once (SIGKILL)
#   postgres-server.sh restart DIR  starts it again on the same socket and port
#
# The server refuses to run as root; as root it runs as the system user
# "postgres" of Debian's packages, which then owns DIR.

# The folder of the server programs of the newest installed major version.
_postgres_bindir() {
  local dir
  for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$dir/postgres" ] && [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && { echo "$dir"; return 0; }
  done
  return 1
}

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/loopback.sh"

# Runs a command as the owner of the server's files.
_postgres_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Starts the server of DIR with the settings in DIR/server.env (SERVER_OPTIONS,
# further server options as one shell-quoted text, may be left out) and waits
# until it answers; 0 when it does.
_postgres_launch() {
  local dir=$1
  local SERVER_OPTIONS=
  # shellcheck source=/dev/null
  source "$dir/server.env"
  if _postgres_as_owner "$SERVER_BINDIR/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
       -o "-p $SERVER_PORT -k $SERVER_SOCKET_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=16MB $SERVER_OPTIONS" \
       start </dev/null >>"$dir/pg_ctl.out" 2>&1; then
    return 0
  fi
  echo "postgres-server.sh: the server in $dir did not start; see $dir/server.log" >&2
  tail -n 20 "$dir/server.log" >&2 2>/dev/null
  return 1
}

# 0 when the server programs are here; else says loudly that WHAT will be
# skipped.
_postgres_programs_found() {
  if _postgres_bindir >/dev/null && command -v psql >/dev/null &&
     { [ "$(id -u)" -ne 0 ] || id postgres >/dev/null 2>&1; }; then
    return 0
  fi
  say_missing "the PostgreSQL server programs (postgres, initdb, pg_ctl, psql)" "$1"
  return 1
}

# The access rules of a private server: the superuser comes in through the
# socket only; everyone else, and every TCP connection, gives a password.
_postgres_default_hba='local all postgres trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
host all all ::1/128 scram-sha-256'

# Creates a server in DIR and starts it, with the access rules HBA (the text
# of pg_hba.conf) and further server options: initdb, then a role pelmar with
# a fresh password that owns a database pelmar_test. DIR is made anew; as root
# it must be reachable by the user postgres, else a folder in /tmp is used.
# Sets _POSTGRES_DIR (the folder used, set also when a later step fails, for
# _postgres_stop_dir), _POSTGRES_SOCKETS, _POSTGRES_PORT, _POSTGRES_PASSWORD
# and _POSTGRES_ADMIN (a psql command line that connects as the superuser).
_postgres_create() {
  local dir=$1 hba=$2
  shift 2
  _POSTGRES_DIR=
  local bindir
  bindir=$(_postgres_bindir) || return 1
  rm -rf "$dir"
  mkdir -p "$dir" || return 1
  dir=$(cd "$dir" && pwd)
  # As root the server runs as postgres, which must reach DIR: when a folder
  # above it is closed (a checkout in a private folder), the server's folder
  # is made in /tmp instead.
  if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$dir"; then
    dir=$(mktemp -d /tmp/pelmar-postgres.XXXXXX) || return 1
    chmod 711 "$dir"
  fi
  # A socket path must stay below the kernel's 108 bytes ("/.s.PGSQL.NNNNN").
  local sockets="$dir/sockets"
  if [ ${#sockets} -gt 80 ]; then
    sockets=$(mktemp -d "${TMPDIR:-/tmp}/postgres.XXXXXX")
  fi
  mkdir -p "$dir/data" "$sockets" || return 1
  _POSTGRES_DIR=$dir
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir" "$dir/data" "$sockets"
    if ! runuser -u postgres -- test -w "$dir"; then
      echo "postgres-server.sh: the user postgres cannot reach $dir (a folder above it is closed)" >&2
      return 1
    fi
  fi
  chmod 700 "$dir/data"
  chmod 755 "$sockets"
  local port
  port=$(free_loopback_port) || { echo "postgres-server.sh: no free port" >&2; return 1; }

  if ! _postgres_as_owner "$bindir/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
       --auth-local=trust --auth-host=scram-sha-256 </dev/null >"$dir/initdb.log" 2>&1; then
    echo "postgres-server.sh: initdb failed; see $dir/initdb.log" >&2
    head -n 12 "$dir/initdb.log" >&2
    return 1
  fi
  echo "$hba" | _postgres_as_owner tee "$dir/data/pg_hba.conf" >/dev/null
  cat >"$dir/server.env" <<ENV
SERVER_BINDIR='$bindir'
SERVER_SOCKET_DIR='$sockets'
SERVER_PORT='$port'
ENV
  [ $# -gt 0 ] && echo "SERVER_OPTIONS=$(printf '%q' "$(printf '%q ' "$@")")" >>"$dir/server.env"
  _postgres_launch "$dir" || return 1

  local password sql_password
  password="pw-$RANDOM$RANDOM'q\"x"
  sql_password=${password//\'/\'\'}
  local admin="psql -X -q -v ON_ERROR_STOP=1 -h $sockets -p $port -U postgres -d postgres"
  if ! $admin >/dev/null <<SQL; then
CREATE ROLE pelmar LOGIN PASSWORD '$sql_password' CREATEDB;
CREATE DATABASE pelmar_test OWNER pelmar;
SQL
    echo "postgres-server.sh: set-up failed" >&2
    return 1
  fi
  _POSTGRES_SOCKETS=$sockets
  _POSTGRES_PORT=$port
  _POSTGRES_PASSWORD=$password
  _POSTGRES_ADMIN=$admin
  return 0
}

start_private_postgres() {
  local dir=$1
  if ! _postgres_programs_found "the PostgreSQL tests"; then
    export PELMAR_TEST_NO_SERVER=1
    return 0
  fi
  if ! _postgres_create "$dir" "$_postgres_default_hba"; then
    [ -n "${_POSTGRES_DIR:-}" ] && _postgres_stop_dir "$_POSTGRES_DIR"
    return 1
  fi
  _PELMAR_PRIVATE_POSTGRES_DIR=$_POSTGRES_DIR
  export PGHOST=$_POSTGRES_SOCKETS
  export PGPORT=$_POSTGRES_PORT
  export PELMAR_TEST_USER=pelmar
  export PELMAR_TEST_PASSWORD=$_POSTGRES_PASSWORD
  export PELMAR_TEST_DATABASE=pelmar_test
  export PELMAR_TEST_HOST=127.0.0.1
  export PELMAR_TEST_ADMIN=$_POSTGRES_ADMIN
  export PELMAR_TEST_SERVER_DIR=$_POSTGRES_DIR
  unset PELMAR_TEST_NO_SERVER
  echo "Private PostgreSQL server: sockets in $_POSTGRES_SOCKETS, port $_POSTGRES_PORT, data in $_POSTGRES_DIR" >&2
  return 0
}

# Stops the server of DIR: politely first, then by force.
_postgres_stop_dir() {
  local dir=$1
  [ -f "$dir/server.env" ] || return 0
  # shellcheck source=/dev/null
  source "$dir/server.env"
  _postgres_as_owner "$SERVER_BINDIR/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop </dev/null >/dev/null 2>&1
  local pid
  pid=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null) || pid=
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  case "$SERVER_SOCKET_DIR" in
    "$dir"/*) ;;
    *) rm -rf "$SERVER_SOCKET_DIR" || true ;;
  esac
  return 0
}

stop_private_postgres() {
  [ -n "${_PELMAR_PRIVATE_POSTGRES_DIR:-}" ] || return 0
  _postgres_stop_dir "$_PELMAR_PRIVATE_POSTGRES_DIR"
  case "$_PELMAR_PRIVATE_POSTGRES_DIR" in
    /tmp/pelmar-postgres.*) rm -rf "$_PELMAR_PRIVATE_POSTGRES_DIR" ;;
  esac
  _PELMAR_PRIVATE_POSTGRES_DIR=
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    kill)
      pid=$(head -n 1 "$2/data/postmaster.pid") && kill_at_once "$pid" || exit 1
      ;;
    restart)
      # a killed server leaves its pid file; pg_ctl starts over it once no
      # process of the server is left
      _postgres_launch "$2" || exit 1
      ;;
    *) echo "usage: $0 kill|restart DIR" >&2; exit 2 ;;
  esac
fi
