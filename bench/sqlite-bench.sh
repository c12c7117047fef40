#!/usr/bin/env bash
# Measures sorvik against a plain C loop over the SQLite API, for ROWS rows
# (default 100000): inserts with three bound values in one transaction, one
# query delivering four columns into a stem, and single-row fetches. Then
# counts the allocations made per delivered row, by the object that made them.
#
#   bench/sqlite-bench.sh [ROWS]
#
# Builds optimised (Release, -O2) in build-bench/, apart from the test build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rows=${1:-100000}
out=$root/build-bench

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$out" -j"$(nproc)" --target sorvik >/dev/null
cmake -S bench -B "$out/bench" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$out/bench" -j"$(nproc)" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/sqlite-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
sorvik=$out/sqlite3/sorvik
script=$root/bench/bench.rexx

echo "sorvik, $rows rows:"
(cd "$work" && "$sorvik" "$script" time "$rows" timed.db)
echo "plain C over the SQLite API, $rows rows:"
"$out/bench/sqlite_reference" "$rows" "$work/reference.db"

# Allocation calls per delivered row: two runs that differ only in the number
# of rows delivered, the difference divided by that number.
small=10000
large=20000
(cd "$work" && "$sorvik" "$script" fill $large counted.db)
count() {  # task rows -> "calls object" lines
  (cd "$work" && ALLOC_COUNT_OUT="$work/count.$1.$2" LD_PRELOAD="$out/bench/liballoc_count.so" \
     "$sorvik" "$script" "$1" "$2" counted.db)
}
echo "allocation calls per delivered row, by the object that made them:"
for task in command fetch; do
  count $task $small
  count $task $large
  awk -v task=$task -v span=$((large - small)) -v program="$sorvik" '
    FNR == NR { before[$2] = $1; next }
    { name = $2 == program ? "sorvik (package and front-end)" : $2
      printf "  %-8s %-52s %6.2f\n", task, name, ($1 - before[$2]) / span }' \
    "$work/count.$task.$small" "$work/count.$task.$large"
done
