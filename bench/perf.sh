#!/usr/bin/env bash
# Measures sorvik against the floor (the least work any REXX SQL package on
# Regina can do) on four workloads, side by side in one run:
#   instructions per item (callgrind, from the difference between two sizes),
#   wall-clock medians at the large size, their ratios, and the peak memory of
#   the large fetch.
#   bench/perf.sh [small large]      default 10000 20000, wall clock at 100000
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

work=$(mktemp -d "${TMPDIR:-/tmp}/dabrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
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

# Instructions per item, from the difference between the two sizes.
per_item() {
  local program=$1 script=$2 a b
  a=$(instructions "$program" "./$script" "bench.db $small")
  b=$(instructions "$program" "./$script" "bench.db $large")
  echo $(( (b - a) / (large - small) ))
}

# Median wall-clock milliseconds of several runs at the large size.
median_ms() {
  local program=$1 script=$2 times=() start end
  for _ in $(seq $runs); do
    start=$(date +%s%N)
    "$program" "./$script" "bench.db $wall" >/dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

printf '%-8s %14s %14s %7s %11s %11s %7s\n' workload sorvik-Ir/item floor-Ir/item ratio sorvik-ms floor-ms ratio
for workload in fetch insert cursor trivial; do
  s=$(per_item "$sorvik" sorvik-$workload.rexx)
  f=$(per_item "$floor" floor-$workload.rexx)
  sm=$(median_ms "$sorvik" sorvik-$workload.rexx)
  fm=$(median_ms "$floor" floor-$workload.rexx)
  printf '%-8s %14s %14s %7s %11s %11s %7s\n' "$workload" "$s" "$f" "$(ratio "$s" "$f")" "$sm" "$fm" "$(ratio "$sm" "$fm")"
done

rss() { "$peakrss" "$@" 2>&1 >/dev/null | sed -n 's/^peak-rss-kb //p'; }
s=$(rss "$sorvik" ./sorvik-fetch.rexx "bench.db $wall")
f=$(rss "$floor" ./floor-fetch.rexx "bench.db $wall")
printf 'peak memory of the %d-row fetch: sorvik %s kB, floor %s kB, ratio %s\n' "$wall" "$s" "$f" "$(ratio "$s" "$f")"
