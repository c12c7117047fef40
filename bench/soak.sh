#!/usr/bin/env bash
# Soak: 1,000,000 single-row fetches and 100,000 cycles of connect, prepare,
# execute, dispose and disconnect per build, printing the peak resident memory
# at a tenth of each run and at its end (they should agree within 5%). The
# MySQL builds run against a private MariaDB server that this script starts
# and stops again.
#   bench/soak.sh [fetches cycles [programs...]]   (programs: sorvik dabrel tamvor)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fetches=${1:-1000000}
cycles=${2:-100000}
shift 2 2>/dev/null || shift $#
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(sorvik dabrel tamvor)
tools/build.sh build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/dabrel-soak.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && stop_private_mariadb
  rm -rf "$work"
}
trap cleanup EXIT
cp bench/soak/*.rexx "$work"
# The MySQL script under the prefix MY, as the test runner rewrites it.
functions='CONNECT|DISCONNECT|DEFAULT|COMMIT|ROLLBACK|COMMAND|PREPARE|DISPOSE|EXECUTE|OPEN|CLOSE|FETCH'
sed -E -e "s/\bSQL($functions)\b/MY\1/g" -e 's/\bSQLCA\./MYCA./g' bench/soak/mysql-soak.rexx > "$work/tamvor-soak.rexx"
cd "$work"

for program in "${programs[@]}"; do
  echo "=== $program"
  case $program in
    sorvik) "$root/build-bench/sqlite3/sorvik" sorvik-soak.rexx "soak.db $fetches $cycles" ;;
    dabrel|tamvor)
      if [ -z "$server" ]; then
        # shellcheck source=/dev/null
        source "$root/tools/mariadb-server.sh"
        start_private_mariadb "$work/mariadb"
        server=1
        [ -z "${DABREL_TEST_NO_SERVER:-}" ] || { echo "no MariaDB server: no MySQL soak" >&2; exit 1; }
      fi
      script=mysql-soak.rexx
      [ "$program" = tamvor ] && script=tamvor-soak.rexx
      "$root/build-bench/my/$program" "$script" "$fetches $cycles" ;;
    *) echo "unknown program $program" >&2; exit 2 ;;
  esac
done
