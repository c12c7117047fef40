#!/usr/bin/env bash
# Runs the examples of the manual through the real programs, so that what the
# manual shows stays what the programs do.
#
#   run-examples.sh KIND MANUAL BUILD_DIR PROGRAM...
#
# PROGRAM... are the programs of every build. KIND is the program whose
# examples run this time (its name), regina (scripts that load the package
# libraries into the plain interpreter) or ferrund (C programs built against
# libferrund).
# The manual marks its runnable code blocks by the info string of the fence:
#
#   ```rexx KIND            a script, run as `KIND example.rexx` in a fresh folder.
#                           The next code block must be ```text with exactly what
#                           the script writes to standard output; it must exit
#                           with 0 and write nothing to standard error.
#   ```rexx KIND file=NAME  a script that is only written, as NAME, into a fresh
#                           folder (the folder of the block before when that
#                           one was written only, too); the ```console blocks
#                           that follow run it. Any language may be written
#                           this way (```c ferrund file=hello.c).
#   ```console KIND         a session in the folder of the last script: each line
#                           "$ command" runs with bash, the lines up to the next
#                           command are what it writes (standard output and error
#                           together). The programs are on PATH; for ferrund
#                           the compiler and the loader find libferrund.
#
# Thread ids ("thread 12345") and locations (0x55d0c3a1) are compared as
# placeholders. With REXX_TEST_MARIADB set, the kind needs the private server
# of tools/mariadb-server.sh (DABREL_TEST_* variables): every script gets a
# fresh database and finds the server in SHOP_USER, SHOP_PASSWORD, SHOP_DB and
# SHOP_HOST; with REXX_TEST_POSTGRES likewise on the private PostgreSQL server
# of tools/postgres-server.sh (PELMAR_TEST_* variables). Without a server the
# test ends as skipped (77), as it does for the regina kind while the build
# has no package libraries.
set -uo pipefail

kind=$1 manual=$(realpath "$2") build=$(realpath "$3")
shift 3
programs=()
for program in "$@"; do programs+=("$(basename "$program")"); done
kinds=" ${programs[*]} regina ferrund "
if [[ "$kinds" != *" $kind "* ]]; then
  echo "unknown kind $kind" >&2
  exit 2
fi
server=
[ -n "${REXX_TEST_MARIADB:-}" ] && server=mariadb
[ -n "${REXX_TEST_POSTGRES:-}" ] && server=postgres

work=$(mktemp -d "${TMPDIR:-/tmp}/docexamples.XXXXXX")
databases=()
cleanup() {
  local db
  for db in "${databases[@]}"; do
    if [ "$server" = postgres ]; then
      $PELMAR_TEST_ADMIN -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null 2>&1
    else
      mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "DROP DATABASE IF EXISTS \`$db\`" >/dev/null 2>&1
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The programs, under their own names, on PATH.
mkdir -p "$work/bin"
for program in "$@"; do ln -s "$(realpath "$program")" "$work/bin/$(basename "$program")"; done
export PATH="$work/bin:$PATH"

# The code blocks of the manual, in order: blocks/N.info (the info string) and
# blocks/N.body (the lines inside the fence).
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
  !inside && /^```/ { n++; info = substr($0, 4); print info > (dir "/" n ".info"); close(dir "/" n ".info");
                      print NR > (dir "/" n ".line"); close(dir "/" n ".line");
                      body = dir "/" n ".body"; printf "" > body; inside = 1; next }
  inside && /^```[ \t]*$/ { close(body); inside = 0; next }
  inside { print > body }
  END { if (inside) { print "unterminated code block" > "/dev/stderr"; exit 1 } }
' "$manual" || exit 1
count=$(find "$work/blocks" -name '*.info' | wc -l)

if [ "$server" = mariadb ]; then
  if [ -n "${DABREL_TEST_NO_SERVER:-}" ] || [ -z "${DABREL_TEST_CLIENT_CNF:-}" ]; then
    echo "SKIPPED: no private MariaDB server (tools/run-tests.sh starts one)"
    exit 77
  fi
fi
if [ "$server" = postgres ]; then
  if [ -n "${PELMAR_TEST_NO_SERVER:-}" ] || [ -z "${PELMAR_TEST_ADMIN:-}" ]; then
    echo "SKIPPED: no private PostgreSQL server (tools/run-tests.sh starts one)"
    exit 77
  fi
fi
if [ "$kind" = regina ]; then
  # Regina's add-on folder is that of the first build's library; the others are linked beside the programs.
  library=$(find "$build" -name "lib${programs[0]}.so" -not -path '*/CMakeFiles/*' -print -quit)
  if [ -z "$library" ]; then
    echo "SKIPPED: the build has no package library lib${programs[0]}.so"
    exit 77
  fi
  addons=$(dirname "$library")
  for name in "${programs[@]:1}"; do
    other=$(find "$build" -name "lib$name.so" -not -path '*/CMakeFiles/*' -print -quit)
    [ -n "$other" ] && [ "$(dirname "$other")" != "$addons" ] && ln -sf "$other" "$work/bin/lib$name.so"
  done
  export REGINA_ADDON_DIR=$addons
  export LD_LIBRARY_PATH="$addons:$work/bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi

if [ "$kind" = ferrund ]; then
  library=$(find "$build" -name 'libferrund.so' -not -path '*/CMakeFiles/*' -print -quit)
  if [ -z "$library" ]; then
    echo "SKIPPED: the build has no libferrund.so"
    exit 77
  fi
  export LIBRARY_PATH="$(dirname "$library")${LIBRARY_PATH:+:$LIBRARY_PATH}"
  export LD_LIBRARY_PATH="$(dirname "$library")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  unset FERRUND_INTERPRETER FERRUND_TRACEFILE
fi

normalise() {
  sed -E -e 's/thread [0-9]+/thread N/g' -e 's/0x[0-9a-f]+/PTR/g' -e 's/\(nil\)/PTR/g'
}

# A fresh folder for the next script; for the MySQL kinds a fresh database too.
folder=
scripts=0
fresh_folder() {
  scripts=$((scripts + 1))
  folder="$work/run$scripts"
  mkdir -p "$folder"
  if [ "$server" = mariadb ]; then
    local db="dabrel_doc_$$_$scripts"
    if ! mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" -e "CREATE DATABASE \`$db\`"; then
      echo "cannot create the database $db"
      exit 1
    fi
    databases+=("$db")
    export SHOP_USER=$DABREL_TEST_USER SHOP_PASSWORD=$DABREL_TEST_PASSWORD SHOP_DB=$db SHOP_HOST=localhost
  elif [ "$server" = postgres ]; then
    local db="pelmar_doc_$$_$scripts"
    if ! $PELMAR_TEST_ADMIN -c "CREATE DATABASE \"$db\" OWNER $PELMAR_TEST_USER" >/dev/null; then
      echo "cannot create the database $db"
      exit 1
    fi
    databases+=("$db")
    export SHOP_USER=$PELMAR_TEST_USER SHOP_PASSWORD=$PELMAR_TEST_PASSWORD SHOP_DB=$db SHOP_HOST=$PELMAR_TEST_HOST
  fi
}

# Runs a script written to $folder/$1 with the program of this kind.
run_script() {
  if [ "$kind" = regina ]; then
    (cd "$folder" && regina "./$1")
  else
    (cd "$folder" && "$kind" "$1")
  fi
}

failures=0 passed=0 previous=other
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

for ((i = 1; i <= count; i++)); do
  read -r language program options < "$work/blocks/$i.info"
  case "$language:${program:-}" in
    rexx:|text:|sh:|c:|:*) ;;  # shown, not run
    *) [[ "$kinds" == *" $program "* ]] ||
         fail "a code block at line $(cat "$work/blocks/$i.line") names no known program: $language ${program:-}" ;;
  esac
  [ "${program:-}" = "$kind" ] || continue
  where="the block at line $(cat "$work/blocks/$i.line") ($language $program)"
  file=
  case "${options:-}" in
    file=*) file=${options#file=} ;;
    "") ;;
    *) fail "$where: unknown options '$options'"; continue ;;
  esac
  if [ -n "$file" ] && [ "$language" != console ]; then
    [ "$previous" = written ] || fresh_folder
    cp "$work/blocks/$i.body" "$folder/$file"
    previous=written
    continue
  fi
  previous=other
  case "$language" in
    rexx)
      fresh_folder
      cp "$work/blocks/$i.body" "$folder/example.rexx"
      next=$((i + 1))
      if [ ! -f "$work/blocks/$next.info" ] || [ "$(cat "$work/blocks/$next.info")" != text ]; then
        fail "$where: no \`\`\`text block with the expected output follows"
        continue
      fi
      run_script example.rexx > "$work/out.txt" 2> "$work/err.txt"
      status=$?
      ok=1
      if [ $status -ne 0 ]; then
        fail "$where: exit status $status"
        ok=0
      fi
      if [ -s "$work/err.txt" ]; then
        fail "$where: wrote to standard error:"
        cat "$work/err.txt"
        ok=0
      fi
      if ! diff -u <(normalise < "$work/blocks/$next.body") <(normalise < "$work/out.txt") > "$work/diff.txt"; then
        fail "$where: standard output differs from the manual:"
        cat "$work/diff.txt"
        ok=0
      fi
      [ $ok -eq 1 ] && passed=$((passed + 1))
      ;;
    console)
      [ -n "$folder" ] || fresh_folder
      # The session as one bash script that echoes each command before running it.
      session="$work/session.sh"
      expected="$work/expected.txt"
      echo 'status_=0' > "$session"
      : > "$expected"
      while IFS= read -r line; do
        printf '%s\n' "$line" >> "$expected"
        if [[ "$line" == '$ '* ]]; then
          command=${line#\$ }
          # $? of the command before is kept across the echo of this one.
          printf 'printf "%%s\\n" %q\n(exit $status_); %s\nstatus_=$?\n' "\$ $command" "$command" >> "$session"
        fi
      done < "$work/blocks/$i.body"
      (cd "$folder" && bash "$session") > "$work/out.txt" 2>&1
      if diff -u <(normalise < "$expected") <(normalise < "$work/out.txt") > "$work/diff.txt"; then
        passed=$((passed + 1))
      else
        fail "$where: the session differs from the manual:"
        cat "$work/diff.txt"
      fi
      ;;
    *) fail "$where: unknown block language '$language' for $kind" ;;
  esac
done

if [ $((passed + failures)) -eq 0 ]; then
  echo "the manual has no examples for $kind"
  exit 1
fi
echo "$kind examples: $passed passed, $failures failed"
[ $failures -eq 0 ]
