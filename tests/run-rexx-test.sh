#!/usr/bin/env bash
# Runs one REXX test script through a front-end executable and checks what it did.
#
#   run-rexx-test.sh EXE SCRIPT [PREFIX WRITTEN FUNCTIONS]
#
# The script runs in a fresh folder of its own, as a copy followed by the
# check routines of tests/lib/check.rexx; a script that makes no check and has
# no expected output fails (it may not have run at all). PREFIX is the
# program's function prefix, which the script finds in REXX_TEST_PREFIX;
# scripts are written with the prefix WRITTEN, that of the first build of the
# program's back-end, or SQL for the scripts every build runs. When PREFIX
# differs (MY, scripts written with SQL) the copy, its check routines and the
# expected output name the functions, the status stem, the default stem and
# the default connection with PREFIX instead: the functions
# are those named in the file FUNCTIONS, the build's names that take its
# prefix (MYGETINSERTID, named alike in every MySQL build, keeps its name).
# Files beside it shape the run:
#   SCRIPT.args      the command line after the program name; {script} stands for the
#                    script's name (default: {script})
#   SCRIPT.stdin     what standard input holds (default: nothing)
#   SCRIPT.env       lines NAME=VALUE put into the program's environment
#   SCRIPT.status    the expected exit status (default 0)
#   SCRIPT.out/.err  the expected standard output / error, after thread ids,
#                    locations and source lines are replaced by N, PTR and N, and
#                    the program's path by its name; SCRIPT.PROGRAM.out/.err,
#                    when present, hold what one program of several is to write
#   SCRIPT.fake      present: the script gets a fake MySQL server of its own
#                    (tests/faults/fake-mysql-server.py, which says how it
#                    misbehaves) on the loopback port in DABREL_TEST_FAKE_PORT;
#                    it logs what it received into DABREL_TEST_FAKE_LOG
#   SCRIPT.server    present and empty: the script gets a private MariaDB server of
#                    its own, which it may kill and restart (DABREL_TEST_SERVER_CONTROL
#                    kill|restart DABREL_TEST_SERVER_DIR); with REXX_TEST_POSTGRES
#                    a private PostgreSQL server (PELMAR_TEST_SERVER_CONTROL
#                    kill|restart PELMAR_TEST_SERVER_DIR). Words in it name other
#                    servers the script gets for itself, each started before it runs
#                    and stopped after it, whatever happened (see each tool's opening
#                    comment for what it exports):
#                      galera   a three-node Galera cluster (tools/galera-cluster.sh)
#                      replica  a PostgreSQL primary with a streaming replica
#                               (tools/postgres-replica.sh); replica-sync: the same
#                               with synchronous replication
#                      mariadb-tls, postgres-tls
#                               a MariaDB / PostgreSQL server that requires TLS, with
#                               a private certificate authority (tools/tls-servers.sh)
#                    Where a word's server programs are missing, the test ends as
#                    skipped (77) with the tool's loud message.
# With VALGRIND set, the program runs under memcheck, which fails the test on an
# invalid access or a definite leak.
# With REXX_TEST_MARIADB set, the script needs the private MariaDB server of
# tools/mariadb-server.sh: it gets a fresh database of its own, named in
# DABREL_TEST_DATABASE, and without a server the test ends as skipped (77).
# The script finds in REXX_TEST_PROGRAM the command (shell-quoted, memcheck
# included) that runs the program again, for tests of its command line, in
# REXX_TEST_EXE the program itself, and in REXX_TEST_BACKEND (which
# add_rexx_tests sets) the name of its back-end's tests: sqlite, mysql, pg.
# With REXX_TEST_POSTGRES set, the script needs the private PostgreSQL server
# of tools/postgres-server.sh likewise: a fresh database of its own, named in
# PELMAR_TEST_DATABASE, and without a server the test ends as skipped (77). With REXX_TEST_UPDATE set, the expected
# output files are rewritten from the run instead of compared.
set -uo pipefail

exe=$(realpath "$1")
script=$(realpath "$2")
prefix=${3:-}
written=${4:-$prefix}
functions_file=${5:-}
export REXX_TEST_PREFIX=$prefix
here=$(cd "$(dirname "$0")" && pwd)
lib=$(realpath "$here/lib/check.rexx")
server_tool=$(realpath "$here/../tools/mariadb-server.sh")
postgres_tool=$(realpath "$here/../tools/postgres-server.sh")
name=$(basename "$script")

work=$(mktemp -d "${TMPDIR:-/tmp}/rexxtest.XXXXXX")
database=
pgdatabase=
fake_pid=
cleanup() {
  if [ -n "$database" ]; then
    mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "DROP DATABASE IF EXISTS \`$database\`" >/dev/null 2>&1
  fi
  if [ -n "$pgdatabase" ]; then
    $PELMAR_TEST_ADMIN -c "DROP DATABASE IF EXISTS \"$pgdatabase\" WITH (FORCE)" >/dev/null 2>&1
  fi
  [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null
  declare -F stop_galera_cluster >/dev/null && stop_galera_cluster
  declare -F stop_postgres_replica >/dev/null && stop_postgres_replica
  declare -F stop_tls_servers >/dev/null && stop_tls_servers
  declare -F stop_private_mariadb >/dev/null && stop_private_mariadb
  declare -F stop_private_postgres >/dev/null && stop_private_postgres
  # a fault test may leave a file it made immutable behind when it fails
  chattr -R -i "$work" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=/dev/null
source "$here/lib/prefix.sh"
rewrite() { rewrite_prefix "$written" "$prefix" "$functions_file" "$1"; }
{ rewrite "$script"; rewrite "$lib"; } > "$work/$name"

# The servers the words of SCRIPT.server name.
server_words=
[ -f "$script.server" ] && server_words=$(cat "$script.server")
skip_for() {  # skip_for WHAT: the tool's message and the skip
  cat "$work/server.log"
  echo "SKIPPED: $1"
  exit 77
}
tls_servers=()
for word in $server_words; do
  case "$word" in
    galera)
      # shellcheck source=/dev/null
      source "$here/../tools/galera-cluster.sh"
      start_galera_cluster "$work/galera" 2>>"$work/server.log" || { cat "$work/server.log"; exit 1; }
      [ -n "${DABREL_GALERA_NO_SERVER:-}" ] && skip_for "no Galera cluster can run here"
      ;;
    replica|replica-sync)
      # shellcheck source=/dev/null
      source "$here/../tools/postgres-replica.sh"
      mode=
      [ "$word" = replica-sync ] && mode=sync
      start_postgres_replica "$work/replica" $mode 2>>"$work/server.log" || { cat "$work/server.log"; exit 1; }
      [ -n "${PELMAR_REPLICATION_NO_SERVER:-}" ] && skip_for "no PostgreSQL replica can run here"
      ;;
    mariadb-tls) tls_servers+=(mariadb) ;;
    postgres-tls) tls_servers+=(postgres) ;;
    *) echo "$(basename "$script").server: unknown server '$word'"; exit 1 ;;
  esac
done
if [ ${#tls_servers[@]} -gt 0 ]; then
  # shellcheck source=/dev/null
  source "$here/../tools/tls-servers.sh"
  start_tls_servers "$work/tls" "${tls_servers[@]}" 2>>"$work/server.log" || { cat "$work/server.log"; exit 1; }
  [ -n "${TLS_TEST_NO_SERVER:-}" ] && skip_for "no server that requires TLS can run here"
fi

if [ -n "${REXX_TEST_MARIADB:-}" ]; then
  if [ -f "$script.server" ] && [ -z "$server_words" ]; then
    # shellcheck source=/dev/null
    source "$server_tool"
    start_private_mariadb "$work/server" 2> "$work/server.log" || { cat "$work/server.log"; exit 1; }
    export DABREL_TEST_SERVER_CONTROL=$server_tool
  fi
  if [ -n "${DABREL_TEST_NO_SERVER:-}" ] || [ -z "${DABREL_TEST_CLIENT_CNF:-}" ]; then
    echo "SKIPPED: no private MariaDB server (tools/run-tests.sh starts one)"
    exit 77
  fi
  database=dabrel_$(basename "$work" | tr -c 'A-Za-z0-9\n' '_')
  if ! mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "CREATE DATABASE \`$database\`"; then
    echo "cannot create the test database $database"
    database=
    exit 1
  fi
  export DABREL_TEST_DATABASE=$database
fi

if [ -n "${REXX_TEST_POSTGRES:-}" ]; then
  if [ -f "$script.server" ] && [ -z "$server_words" ]; then
    # shellcheck source=/dev/null
    source "$postgres_tool"
    start_private_postgres "$work/pgserver" 2> "$work/server.log" || { cat "$work/server.log"; exit 1; }
    export PELMAR_TEST_SERVER_CONTROL=$postgres_tool
  fi
  if [ -n "${PELMAR_TEST_NO_SERVER:-}" ] || [ -z "${PELMAR_TEST_ADMIN:-}" ]; then
    echo "SKIPPED: no private PostgreSQL server (tools/run-tests.sh starts one)"
    exit 77
  fi
  pgdatabase=pelmar_$(basename "$work" | tr -c 'A-Za-z0-9\n' '_' | tr 'A-Z' 'a-z')
  if ! $PELMAR_TEST_ADMIN -c "CREATE DATABASE \"$pgdatabase\" OWNER $PELMAR_TEST_USER" >/dev/null; then
    echo "cannot create the test database $pgdatabase"
    pgdatabase=
    exit 1
  fi
  export PELMAR_TEST_DATABASE=$pgdatabase
fi

if [ -f "$script.fake" ]; then
  python3 "$here/faults/fake-mysql-server.py" "$work/fake.port" "$work/fake.log" 2> "$work/fake.err" &
  fake_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/fake.port" ] && break; sleep 0.05; done
  if [ ! -s "$work/fake.port" ]; then
    echo "the fake server did not start:"; cat "$work/fake.err"; exit 1
  fi
  DABREL_TEST_FAKE_PORT=$(cat "$work/fake.port")
  export DABREL_TEST_FAKE_PORT DABREL_TEST_FAKE_LOG=$work/fake.log
fi

args='{script}'
[ -f "$script.args" ] && args=$(cat "$script.args")
args=${args//\{script\}/$name}
stdin=/dev/null
[ -f "$script.stdin" ] && stdin="$script.stdin"
expected_status=0
[ -f "$script.status" ] && expected_status=$(cat "$script.status")

runner=()
if [ -n "${VALGRIND:-}" ]; then
  runner=(valgrind -q --vgdb=no --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite
          --suppressions="$here/valgrind.supp")
fi
REXX_TEST_PROGRAM=$(printf '%q ' "${runner[@]}" "$exe")
REXX_TEST_EXE=$exe
export REXX_TEST_PROGRAM REXX_TEST_EXE

# What differs between runs: the program's path, thread ids, pointers and the
# line numbers of locations in the core and in a back-end (named <folder>/<folder>).
normalise() {
  sed -E -e "s|$exe|$(basename "$exe")|g" \
         -e 's/from thread [0-9]+/from thread N/g' -e 's/0x[0-9a-f]+/PTR/g' -e 's/\(nil\)/PTR/g' \
         -e 's/Addr: -?[0-9]+/Addr: N/g' \
         -e 's#((common/rxpack|general/dabrel|([a-z0-9]+)/\3)[-,:])[0-9]+#\1N#g' "$1"
}

if [ -f "$script.env" ]; then
  while IFS= read -r line; do [ -n "$line" ] && export "$line"; done < "$script.env"
fi

cd "$work"
eval "set -- $args"
"${runner[@]}" "$exe" "$@" < "$stdin" > out.txt 2> err.txt
status=$?

fail=0
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  fail=1
fi
for stream in out err; do
  expected=$script.$stream
  [ -f "$script.$(basename "$exe").$stream" ] && expected=$script.$(basename "$exe").$stream
  if [ -f "$expected" ]; then
    # REXX_TEST_UPDATE rewrites the expected file from this run (for scripts run
    # by the build they are written for, or the program's own file), to be read
    # over before it is committed.
    if [ -n "${REXX_TEST_UPDATE:-}" ] && { [ "$prefix" = "$written" ] || [ "$expected" != "$script.$stream" ]; }; then
      normalise $stream.txt > "$expected"
    fi
    if ! diff -u <(rewrite "$expected") <(normalise $stream.txt) > diff.txt; then
      echo "standard $stream differs from $(basename "$expected"):"; cat diff.txt
      fail=1
    fi
  fi
done
if [ ! -s checks.log ] && ! ls "$script".*out "$script".*err >/dev/null 2>&1; then
  echo "the script made no check and has no expected output"
  fail=1
fi
if [ $fail -ne 0 ] || grep -q '^not ok' out.txt; then
  echo "--- standard output"; cat out.txt
  echo "--- standard error"; cat err.txt
  exit 1
fi
exit 0
