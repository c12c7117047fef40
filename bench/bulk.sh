#!/usr/bin/env bash
# Loads of 100,000 rows of 4 columns (integer, short text, decimal, text with
# NULLs) through EXECUTE with ROWS in each build, beside the peers on the same
# rows: for sorvik a C loop of one prepared insert per row in one transaction
# and Python's sqlite3 executemany; for pelmar psycopg2's copy_from and
# execute_values; for dabrel the mariadb client's LOAD DATA LOCAL INFILE of a
# file of the rows and MySQLdb's executemany (against private servers). One
# table: the median seconds of the load itself (interleaved runs, side by
# side), the ratio to each peer with its target, the client's instructions
# per row of the load (callgrind: a load of 20,000 rows less one of 10,000,
# less the same for making the rows alone), and the peak memory of a
# 1,000,000-row load beside that of making its rows alone.
#   bench/bulk.sh [rows]      default 100000
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rows=${1:-100000}
runs=${RUNS:-5}
small=10000
large=20000
million=1000000

tools/build.sh build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S bench/floor -B build-bench/floor -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench/floor >/dev/null
# shellcheck disable=SC2046
cc -O2 -o build-bench/bulk-reference bench/bulk-reference.c $(pkg-config --cflags --libs sqlite3)

# shellcheck source=/dev/null
source tools/mariadb-server.sh
# shellcheck source=/dev/null
source tools/postgres-server.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/dabrel-bulk.XXXXXX")
trap 'stop_private_mariadb >/dev/null 2>&1; stop_private_postgres >/dev/null 2>&1; rm -rf "$work"' EXIT
cp bench/workloads/load.rexx bench/bulk-peers.py "$work"
cd "$work"
sorvik=$root/build-bench/sqlite3/sorvik
dabrel=$root/build-bench/my/dabrel
pelmar=$root/build-bench/pg/pelmar
reference=$root/build-bench/bulk-reference
peakrss=$root/build-bench/floor/peakrss
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3  # Debian's, with python3-psycopg2 and python3-mysqldb

table='create table t(id integer, name varchar(20), price decimal(10,2), note text)'
have_mysql=
if start_private_mariadb "$work/mariadb" >/dev/null 2>&1 && [ -z "${DABREL_TEST_NO_SERVER:-}" ]; then
  have_mysql=1
  mysql_client=(mariadb --defaults-file="$DABREL_TEST_CLIENT_CNF" --local-infile=1 "$DABREL_TEST_DATABASE")
  "${mysql_client[@]}" -e "$table"
  "$python" - "$rows" >rows.tsv <<'PY'
import sys
for i in range(1, int(sys.argv[1]) + 1):
    note = "\\N" if i % 5 == 0 else "a note about row %d" % i
    print("%d\tname %d\t%d.%02d\t%s" % (i, i, i % 100000 // 100, i % 100, note))
PY
fi
have_pg=
start_private_postgres "$work/postgres" >/dev/null 2>&1 || true
if [ -n "${PELMAR_TEST_ADMIN:-}" ] && [ -z "${PELMAR_TEST_NO_SERVER:-}" ]; then
  have_pg=1
  PGPASSWORD=$PELMAR_TEST_PASSWORD psql -X -q -h "$PELMAR_TEST_HOST" -U "$PELMAR_TEST_USER" -d "$PELMAR_TEST_DATABASE" \
    -c "$table"
fi

# The seconds of one load of each kind, as the program writes them.
run() {
  case "$1" in
    sorvik) "$sorvik" ./load.rexx "sorvik $2 load $work/sorvik.db" ;;
    c-loop) "$reference" "$work/c.db" "$2" ;;
    sqlite3-executemany) "$python" bulk-peers.py sqlite "$2" load "$work/py.db" ;;
    pelmar) "$pelmar" ./load.rexx "pelmar $2 load" ;;
    copy_from) "$python" bulk-peers.py copy "$2" ;;
    execute_values) "$python" bulk-peers.py values "$2" ;;
    dabrel) "$dabrel" ./load.rexx "dabrel $2 load" ;;
    load-data-local)
      "${mysql_client[@]}" -e "truncate t"
      "${mysql_client[@]}" -vvv -e "load data local infile 'rows.tsv' into table t; commit" |
        sed -n 's/^Query OK, .* (\([0-9.]*\) sec)$/\1/p' | head -1 ;;
    executemany) "$python" bulk-peers.py executemany "$2" ;;
  esac
}
# The command that makes the rows and loads nothing, for the instructions of making them.
prep() {
  case "$1" in
    sorvik) echo "$sorvik ./load.rexx sorvik $2 prep" ;;
    pelmar) echo "$pelmar ./load.rexx pelmar $2 prep" ;;
    dabrel) echo "$dabrel ./load.rexx dabrel $2 prep" ;;
    c-loop) echo "$reference $work/c.db $2 prep" ;;
    sqlite3-executemany) echo "$python bulk-peers.py sqlite $2 prep" ;;
    copy_from) echo "$python bulk-peers.py copy $2 prep" ;;
    execute_values) echo "$python bulk-peers.py values $2 prep" ;;
    executemany) echo "$python bulk-peers.py executemany $2 prep" ;;
    load-data-local) echo "true" ;;
  esac
}

kinds=(sorvik c-loop sqlite3-executemany)
[ -n "$have_pg" ] && kinds+=(pelmar copy_from execute_values)
[ -n "$have_mysql" ] && kinds+=(dabrel load-data-local executemany)

declare -A times
for _ in $(seq "$runs"); do
  for kind in "${kinds[@]}"; do
    times[$kind]+="$(run "$kind" "$rows") "
  done
done
median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }
declare -A med
for kind in "${kinds[@]}"; do med[$kind]=$(median "${times[$kind]}"); done

# Client instructions per row of the load alone.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
ir_run() {
  local kind=$1 n=$2
  if [ "$kind" = load-data-local ]; then
    "$python" - "$n" >rows-$n.tsv <<'PY'
import sys
for i in range(1, int(sys.argv[1]) + 1):
    note = "\\N" if i % 5 == 0 else "a note about row %d" % i
    print("%d\tname %d\t%d.%02d\t%s" % (i, i, i % 100000 // 100, i % 100, note))
PY
    "${mysql_client[@]}" -e "truncate t"
    instructions "${mysql_client[@]}" -e "load data local infile 'rows-$n.tsv' into table t; commit"
    return
  fi
  case "$kind" in
    sorvik) instructions "$sorvik" ./load.rexx "sorvik $n load $work/sorvik.db" ;;
    pelmar) instructions "$pelmar" ./load.rexx "pelmar $n load" ;;
    dabrel) instructions "$dabrel" ./load.rexx "dabrel $n load" ;;
    c-loop) instructions "$reference" "$work/c.db" "$n" ;;
    sqlite3-executemany) instructions "$python" bulk-peers.py sqlite "$n" load "$work/py.db" ;;
    copy_from) instructions "$python" bulk-peers.py copy "$n" ;;
    execute_values) instructions "$python" bulk-peers.py values "$n" ;;
    executemany) instructions "$python" bulk-peers.py executemany "$n" ;;
  esac
}
per_row() {
  local kind=$1 a b pa pb
  a=$(ir_run "$kind" $small)
  b=$(ir_run "$kind" $large)
  # shellcheck disable=SC2046
  pa=$(instructions $(prep "$kind" $small))
  # shellcheck disable=SC2046
  pb=$(instructions $(prep "$kind" $large))
  echo $(( ((b - a) - (pb - pa)) / (large - small) ))
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
printf '%-20s %10s %12s   %s\n' load seconds "client Ir/row" "ratio (target)"
line() {
  local kind=$1 against=$2
  printf '%-20s %10s %12s   %s\n' "$kind" "${med[$kind]}" "$(per_row "$kind")" "$against"
}
line sorvik "$(ratio "${med[sorvik]}" "${med[c-loop]}") of c-loop (<= 1.1), $(ratio "${med[sorvik]}" "${med[sqlite3-executemany]}") of sqlite3-executemany (< 1)"
line c-loop ""
line sqlite3-executemany ""
if [ -n "$have_pg" ]; then
  line pelmar "$(ratio "${med[pelmar]}" "${med[copy_from]}") of copy_from (<= 1.3), $(ratio "${med[pelmar]}" "${med[execute_values]}") of execute_values (<= 0.25)"
  line copy_from ""
  line execute_values ""
else
  echo "no PostgreSQL server: the pelmar rows are left out"
fi
if [ -n "$have_mysql" ]; then
  line dabrel "$(ratio "${med[dabrel]}" "${med[load-data-local]}") of load-data-local (<= 1.3), $(ratio "${med[dabrel]}" "${med[executemany]}") of executemany (<= 0.3)"
  line load-data-local ""
  line executemany ""
else
  echo "no MariaDB server: the dabrel rows are left out"
fi

# Memory: a 1,000,000-row load against making its stems alone.
rss() { "$peakrss" "$@" 2>&1 >/dev/null | sed -n 's/^peak-rss-kb //p'; }
memory() {
  local name=$1 program=$2 extra=${3:-} loaded stems
  loaded=$(rss "$program" ./load.rexx "$name $million load $extra")
  stems=$(rss "$program" ./load.rexx "$name $million prep")
  printf 'peak memory of a %d-row load: %s %s kB, its stems alone %s kB, the load %s kB more (<= 20480)\n' \
    "$million" "$name" "$loaded" "$stems" $(( loaded - stems ))
}
memory sorvik "$sorvik" "$work/sorvik.db"
[ -n "$have_pg" ] && memory pelmar "$pelmar"
[ -n "$have_mysql" ] && memory dabrel "$dabrel"
echo "load: $(cat /proc/loadavg)"
