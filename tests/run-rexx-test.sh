#!/usr/bin/env bash
# Runs one REXX test script through a front-end executable and checks what it did.
#
#   run-rexx-test.sh EXE SCRIPT
#
# The script runs in a fresh folder of its own, as a copy followed by the
# check routines of tests/lib/check.rexx; a script that makes no check fails
# (it may not have run at all). Files beside it shape the run:
#   SCRIPT.args      the command line after the program name; {script} stands for the
#                    script's name (default: {script})
#   SCRIPT.stdin     what standard input holds (default: nothing)
#   SCRIPT.env       lines NAME=VALUE put into the program's environment
#   SCRIPT.status    the expected exit status (default 0)
#   SCRIPT.out/.err  the expected standard output / error, after thread ids,
#                    locations and source lines are replaced by N, PTR and N, and
#                    the program's path by its name; SCRIPT.PROGRAM.out/.err,
#                    when present, hold what one program of several is to write
# With VALGRIND set, the program runs under memcheck, which fails the test on an
# invalid access or a definite leak.
# The script finds in REXX_TEST_PROGRAM the command (shell-quoted, memcheck
# included) that runs the program again, for tests of its command line, and in
# REXX_TEST_EXE the program itself.
set -uo pipefail

exe=$(realpath "$1")
script=$(realpath "$2")
here=$(dirname "$0")
lib=$(realpath "$here/lib/check.rexx")
name=$(basename "$script")

work=$(mktemp -d "${TMPDIR:-/tmp}/rexxtest.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat "$script" "$lib" > "$work/$name"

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
          --suppressions="$(realpath "$here/valgrind.supp")")
fi
REXX_TEST_PROGRAM=$(printf '%q ' "${runner[@]}" "$exe")
REXX_TEST_EXE=$exe
export REXX_TEST_PROGRAM REXX_TEST_EXE

normalise() {
  sed -E -e "s|$exe|$(basename "$exe")|g" \
         -e 's/from thread [0-9]+/from thread N/g' -e 's/0x[0-9a-f]+/PTR/g' -e 's/\(nil\)/PTR/g' \
         -e 's/Addr: -?[0-9]+/Addr: N/g' \
         -e 's#((common/rxpack|general/dabrel|sqlite3/sqlite3|my/my)[-,:])[0-9]+#\1N#g' "$1"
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
    if ! diff -u "$expected" <(normalise $stream.txt) > diff.txt; then
      echo "standard $stream differs from $(basename "$expected"):"; cat diff.txt
      fail=1
    fi
  fi
done
if [ ! -s checks.log ]; then
  echo "the script made no check"
  fail=1
fi
if [ $fail -ne 0 ] || grep -q '^not ok' out.txt; then
  echo "--- standard output"; cat out.txt
  echo "--- standard error"; cat err.txt
  exit 1
fi
exit 0
