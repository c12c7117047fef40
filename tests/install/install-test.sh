#!/usr/bin/env bash
# Installs the build into a fresh prefix, then runs each package's script under
# the plain regina interpreter (the package loaded with RxFuncAdd) and under
# the installed program of the same package: both must print the same.
#   install-test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/installtest.XXXXXX")
database=
cleanup() {
  [ -n "$database" ] && mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "DROP DATABASE IF EXISTS \`$database\`" >/dev/null 2>&1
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

compare sorvik sorvik "$here/package-sqlite.rexx"

# A script that ends with its connection open: the package is terminated at
# the process's end, which keeps what was committed and nothing else.
exits() {
  local label=$1 script=$2 count=$3
  mkdir -p "$work/exit-$label" && cp "$script" "$work/exit-$label/run.rexx"
  (cd "$work/exit-$label" && DABREL_DEBUG=2 LD_LIBRARY_PATH=$lib regina ./run.rexx > out.txt 2> err.txt)
  if ! grep -q '^++ Exiting TerminateDabrel() with 0 from thread' "$work/exit-$label/err.txt"; then
    echo "exit-$label: the package was not terminated at the end"; cat "$work/exit-$label/err.txt"; fail=1
  fi
  local rows
  rows=$(cd "$work/exit-$label" && eval "$count")
  if [ "$rows" != kept ]; then echo "exit-$label: rows after the end: [$rows], expected [kept]"; fail=1; fi
}
exits sqlite "$here/exit-sqlite.rexx" "sqlite3 exit.db 'select a from k'"

if [ -n "${DABREL_TEST_CLIENT_CNF:-}" ] && [ -z "${DABREL_TEST_NO_SERVER:-}" ]; then
  functions='CONNECT|DISCONNECT|DEFAULT|COMMIT|ROLLBACK|COMMAND|PREPARE|DISPOSE|EXECUTE|OPEN|CLOSE|FETCH'
  functions+='|GETDATA|VARIABLE|GETINFO|DESCRIBE|DATASOURCES|TABLES|COLUMNS|DROPFUNCS|LOADFUNCS'
  sed -E -e "s/\bSQL($functions)\b/MY\1/gI" -e 's/\bSQLCA\./MYCA./g' \
    "$here/package-mysql.rexx" > "$work/package-my.rexx"
  for program in dabrel tamvor; do
    database=dabrel_install_$program$$
    mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "CREATE DATABASE \`$database\`" || exit 1
    export DABREL_TEST_DATABASE=$database
    script=$here/package-mysql.rexx
    [ $program = tamvor ] && script=$work/package-my.rexx
    compare "$program" "$program" "$script" "$program" || true
    if [ $program = dabrel ]; then
      exits mysql "$here/exit-mysql.rexx" \
        "mariadb --defaults-file=\"\$DABREL_TEST_CLIENT_CNF\" -N -e 'select a from k' \"$database\""
    fi
    mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "DROP DATABASE \`$database\`"
    database=
  done
else
  echo "no private MariaDB server: the MySQL packages were not tried"
  skipped=1
fi

if [ -n "${PELMAR_TEST_ADMIN:-}" ] && [ -z "${PELMAR_TEST_NO_SERVER:-}" ]; then
  pgdatabase=pelmar_install_$$
  $PELMAR_TEST_ADMIN -c "CREATE DATABASE $pgdatabase OWNER $PELMAR_TEST_USER" >/dev/null || exit 1
  PELMAR_TEST_DATABASE=$pgdatabase compare pelmar pelmar "$here/package-pg.rexx" pelmar || true
  PELMAR_TEST_DATABASE=$pgdatabase exits pg "$here/exit-pg.rexx" "$PELMAR_TEST_ADMIN -d $pgdatabase -tA -c 'select a from k'"
  $PELMAR_TEST_ADMIN -c "DROP DATABASE $pgdatabase WITH (FORCE)" >/dev/null
else
  echo "no private PostgreSQL server: the PostgreSQL package was not tried"
  skipped=1
fi
[ $skipped -eq 1 ] && [ $fail -eq 0 ] && exit 77
exit $fail
