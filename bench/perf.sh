#!/usr/bin/env bash
# Measures sorvik against the floor (the least work any REXX SQL package on
# Regina can do) on four workloads, dabrel against the floor's MySQL twin and
# pelmar against its PostgreSQL twin on two each (against private servers),
# side by side in one run, with Python's psycopg2 beside pelmar:
#   instructions per item (callgrind, from the difference between two sizes),
#   wall-clock medians at the large size (the package's runs and the floor's
#   in turns), their ratios, and the peak memory of the large fetch and of a
#   1,000,000-row cursor of every build beside the floor's; then the start-up
#   of an empty script against the interpreter's own runner, and the fetch of ten
#   times the wall-clock rows against the fetch of those rows (linear delivery
#   gives about 10).
#   bench/perf.sh [small large]      default 10000 20000, wall clock at 100000
# BENCH_ONLY=pelmar measures pelmar's rows only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
small=${1:-10000}
large=${2:-20000}
wall=100000
runs=5

tools/build.sh build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S bench/floor -B build-bench/floor -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench/floor >/dev/null

# shellcheck source=/dev/null
source tools/mariadb-server.sh
# shellcheck source=/dev/null
source tools/postgres-server.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/dabrel-bench.XXXXXX")
trap 'stop_private_mariadb >/dev/null 2>&1; stop_private_postgres >/dev/null 2>&1; rm -rf "$work"' EXIT
cp bench/workloads/*.rexx "$work"
cd "$work"
sorvik=$root/build-bench/sqlite3/sorvik
floor=$root/build-bench/floor/floor
peakrss=$root/build-bench/floor/peakrss
"$sorvik" setup-sqlite.rexx "bench.db $wall"

# Instructions of one run, as callgrind counts them.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

# Instructions per item, from the difference between the two sizes. The
# script's argument is the size, after the database file when there is one.
per_item() {
  local program=$1 script=$2 file=$3 a b
  a=$(instructions "$program" "./$script" "$file$small")
  b=$(instructions "$program" "./$script" "$file$large")
  echo $(( (b - a) / (large - small) ))
}

# Median wall-clock milliseconds of several runs of a command.
median_ms() {
  local times=() start end
  for _ in $(seq $runs); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

# Milliseconds of one run of a command.
once_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

# The medians of the package's runs and the floor's, taken in turns, so that
# what else the machine does falls on both alike: "package floor".
median_pair() {
  local program=$1 script=$2 floorScript=$3 argument=$4 p=() f=()
  for _ in $(seq $runs); do
    p+=("$(once_ms "$program" "./$script" "$argument")")
    f+=("$(once_ms "$floor" "./$floorScript" "$argument")")
  done
  echo "$(printf '%s\n' "${p[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")" \
    "$(printf '%s\n' "${f[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")"
}

row() {
  local label=$1 program=$2 script=$3 floorScript=$4 file=$5 s f sm fm
  s=$(per_item "$program" "$script" "$file")
  f=$(per_item "$floor" "$floorScript" "$file")
  read -r sm fm < <(median_pair "$program" "$script" "$floorScript" "$file$wall")
  printf '%-15s %14s %14s %7s %11s %11s %7s\n' "$label" "$s" "$f" "$(ratio "$s" "$f")" "$sm" "$fm" "$(ratio "$sm" "$fm")"
}

printf '%-15s %14s %14s %7s %11s %11s %7s\n' workload package-Ir/item floor-Ir/item ratio package-ms floor-ms ratio
pelmar_only() { [ "${BENCH_ONLY:-}" = pelmar ]; }
pelmar_only || for workload in fetch insert cursor trivial; do
  row "sorvik $workload" "$sorvik" sorvik-$workload.rexx floor-$workload.rexx "bench.db "
done

if pelmar_only; then
  :
elif command -v mariadbd >/dev/null 2>&1 || [ -x /usr/sbin/mariadbd ]; then
  start_private_mariadb "$work/mariadb" >/dev/null
  dabrel=$root/build-bench/my/dabrel
  "$dabrel" setup-mysql.rexx 1000000
  for workload in fetch cursor; do
    row "dabrel $workload" "$dabrel" dabrel-$workload.rexx floor-my-$workload.rexx ""
  done
else
  echo "no MariaDB server installed: the dabrel rows are left out"
fi

rss() { "$peakrss" "$@" 2>&1 >/dev/null | sed -n 's/^peak-rss-kb //p'; }
million=1000000
if [ -n "${dabrel:-}" ]; then
  s=$(rss "$dabrel" ./dabrel-cursor.rexx "$million")
  f=$(rss "$floor" ./floor-my-cursor.rexx "$million")
  printf 'peak memory of the %d-row cursor: dabrel %s kB, floor %s kB\n' "$million" "$s" "$f"
fi

start_private_postgres "$work/postgres" 2>/dev/null
if [ -n "${PELMAR_TEST_ADMIN:-}" ] && [ -z "${PELMAR_TEST_NO_SERVER:-}" ]; then
  pelmar=$root/build-bench/pg/pelmar
  "$pelmar" setup-pg.rexx "$million"
  for workload in fetch cursor; do
    row "pelmar $workload" "$pelmar" pelmar-$workload.rexx floor-pg-$workload.rexx ""
  done
  # Debian's python3-psycopg2 is a module of the system's python3.
  python=python3
  [ -x /usr/bin/python3 ] && python=/usr/bin/python3
  if "$python" -c 'import psycopg2' 2>/dev/null; then
    for workload in fetch cursor; do
      printf '%-15s %14s %14s %7s %11s\n' "psycopg2 $workload" - - - \
        "$(median_ms "$python" "$root/bench/pg-psycopg2.py" $workload $wall)"
    done
  else
    echo "no python3-psycopg2: its rows are left out"
  fi
  s=$(rss "$pelmar" ./pelmar-cursor.rexx "$million")
  f=$(rss "$floor" ./floor-pg-cursor.rexx "$million")
  printf 'peak memory of the %d-row cursor: pelmar %s kB, floor %s kB\n' "$million" "$s" "$f"
  w=$(rss "$pelmar" ./pelmar-with-cursor.rexx "$million")
  printf 'peak memory of the %d-row cursor of a WITH query: pelmar %s kB\n' "$million" "$w"
else
  echo "no PostgreSQL server installed: the pelmar rows are left out"
fi
pelmar_only && exit 0
s=$(rss "$sorvik" ./sorvik-fetch.rexx "bench.db $wall")
f=$(rss "$floor" ./floor-fetch.rexx "bench.db $wall")
printf 'peak memory of the %d-row fetch: sorvik %s kB, floor %s kB, ratio %s\n' "$wall" "$s" "$f" "$(ratio "$s" "$f")"

: > empty.rexx
startup=$(instructions "$sorvik" ./empty.rexx)
regina=$(instructions regina ./empty.rexx)
line="start-up of an empty script: sorvik $startup instructions, regina $regina, ratio $(ratio "$startup" "$regina")"
if [ -n "${dabrel:-}" ]; then
  d=$(instructions "$dabrel" ./empty.rexx)
  line+="; dabrel $d, ratio $(ratio "$d" "$regina")"
fi
echo "$line"

# The fastest of three runs: the delivery's own cost, with the least of what
# else the machine does.
fastest_ms() {
  local best= start end ms
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
"$sorvik" setup-sqlite.rexx "large.db $(( 10 * wall ))"
a=$(fastest_ms "$sorvik" ./sorvik-fetch.rexx "large.db $wall")
b=$(fastest_ms "$sorvik" ./sorvik-fetch.rexx "large.db $(( 10 * wall ))")
printf 'sorvik fetch of %d rows: %s ms, of %d rows: %s ms, ratio %s\n' "$wall" "$a" $(( 10 * wall )) "$b" "$(ratio "$b" "$a")"
s=$(rss "$sorvik" ./sorvik-cursor.rexx "large.db $million")
f=$(rss "$floor" ./floor-cursor.rexx "large.db $million")
printf 'peak memory of the %d-row cursor: sorvik %s kB, floor %s kB\n' "$million" "$s" "$f"
