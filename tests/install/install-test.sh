#!/usr/bin/env bash
# Installs the build into a fresh prefix, then runs each build's package script
# (package-<tests>.rexx, written for the first build of its back-end and
# rewritten for the others) under the plain regina interpreter (the package
# loaded with RxFuncAdd) and under the installed program of the same build:
# both must print the same. The first build of each back-end also runs
# exit-<tests>.rexx, which ends with its connection open: the package is
# terminated at the process's end, which keeps what was committed and nothing
# else (exit-<tests>.rexx.rows is the command that prints the rows kept).
#   install-test.sh BUILD_DIR BUILDS
# BUILDS lists the builds, one a line (tests/CMakeLists.txt writes it).
set -uo pipefail
build=$(realpath "$1")
builds=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
source "$here/../lib/prefix.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/installtest.XXXXXX")
database=
pgdatabase=
cleanup() {
  [ -n "$database" ] && mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "DROP DATABASE IF EXISTS \`$database\`" >/dev/null 2>&1
  [ -n "$pgdatabase" ] && $PELMAR_TEST_ADMIN -c "DROP DATABASE IF EXISTS $pgdatabase WITH (FORCE)" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
lib=$prefix/lib
fail=0
skipped=0

# Runs SCRIPT [ARG] both ways in its own folders and compares what they print.
compare() {
  local label=$1 program=$2 script=$3 arg=${4:-}
  mkdir -p "$work/$label/regina" "$work/$label/program"
  cp "$script" "$work/$label/regina/run.rexx"
  cp "$script" "$work/$label/program/run.rexx"
  (cd "$work/$label/regina" && LD_LIBRARY_PATH=$lib regina ./run.rexx $arg > out.txt 2> err.txt)
  local a=$?
  (cd "$work/$label/program" && "$prefix/bin/$program" run.rexx $arg > out.txt 2> err.txt)
  local b=$?
  if [ $a -ne 0 ] || [ $b -ne 0 ] || [ -s "$work/$label/regina/err.txt" ] ||
     ! diff -u "$work/$label/program/out.txt" "$work/$label/regina/out.txt"; then
    echo "$label: regina exit $a, $program exit $b"
    cat "$work/$label/regina/err.txt" "$work/$label/program/err.txt"
    fail=1
  fi
  if ! grep -q '^afterwards 43$' "$work/$label/regina/out.txt"; then
    echo "$label: after DROPFUNCS('UNLOAD') the functions were still known"
    fail=1
  fi
  echo "--- $label"; cat "$work/$label/regina/out.txt"
}

# Runs SCRIPT under plain regina to its end with the connection open, then
# checks with the rows command beside it that only the committed row is there.
exits() {
  local label=$1 script=$2
  mkdir -p "$work/exit-$label" && cp "$script" "$work/exit-$label/run.rexx"
  (cd "$work/exit-$label" && DABREL_DEBUG=2 LD_LIBRARY_PATH=$lib regina ./run.rexx > out.txt 2> err.txt)
  if ! grep -q '^++ Exiting TerminateDabrel() with 0 from thread' "$work/exit-$label/err.txt"; then
    echo "exit-$label: the package was not terminated at the end"; cat "$work/exit-$label/err.txt"; fail=1
  fi
  local rows
  rows=$(cd "$work/exit-$label" && eval "$(cat "$script.rows")")
  if [ "$rows" != kept ]; then echo "exit-$label: rows after the end: [$rows], expected [kept]"; fail=1; fi
}

declare -A done_backends=()
while read -r name build_prefix written tests server _ functions <&3; do
  script=$here/package-$tests.rexx
  if [ ! -f "$script" ]; then
    echo "$name: its back-end has no package script (package-$tests.rexx)"
    continue
  fi
  # A fresh database of its own on the back-end's private server.
  case "$server" in
    MARIADB)
      if [ -z "${DABREL_TEST_CLIENT_CNF:-}" ] || [ -n "${DABREL_TEST_NO_SERVER:-}" ]; then
        echo "no private MariaDB server: $name was not tried"; skipped=1; continue
      fi
      database=dabrel_install_$name$$
      mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "CREATE DATABASE \`$database\`" || exit 1
      export DABREL_TEST_DATABASE=$database
      ;;
    POSTGRES)
      if [ -z "${PELMAR_TEST_ADMIN:-}" ] || [ -n "${PELMAR_TEST_NO_SERVER:-}" ]; then
        echo "no private PostgreSQL server: $name was not tried"; skipped=1; continue
      fi
      pgdatabase=pelmar_install_$name$$
      $PELMAR_TEST_ADMIN -c "CREATE DATABASE $pgdatabase OWNER $PELMAR_TEST_USER" >/dev/null || exit 1
      export PELMAR_TEST_DATABASE=$pgdatabase
      ;;
  esac
  rewrite_prefix "$written" "$build_prefix" "$functions" "$script" > "$work/package-$name.rexx"
  compare "$name" "$name" "$work/package-$name.rexx" "$name"
  if [ -z "${done_backends[$tests]:-}" ] && [ -f "$here/exit-$tests.rexx" ]; then
    exits "$tests" "$here/exit-$tests.rexx"
  fi
  done_backends[$tests]=1
  if [ -n "$database" ]; then
    mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "DROP DATABASE \`$database\`"
    database=
  fi
  if [ -n "$pgdatabase" ]; then
    $PELMAR_TEST_ADMIN -c "DROP DATABASE $pgdatabase WITH (FORCE)" >/dev/null
    pgdatabase=
  fi
done 3< "$builds"
[ $skipped -eq 1 ] && [ $fail -eq 0 ] && exit 77
exit $fail
