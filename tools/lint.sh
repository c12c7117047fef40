#!/usr/bin/env bash
# Checks the C++ sources: their layout against .clang-format, and the checks
# of .clang-tidy over the compile databases of the plain build and of the
# fuzzing build (for the harnesses), both only configured here, in
# build-lint and build-lint-fuzz. Exits 1 when either finds anything.
#   tools/lint.sh          check
#   tools/lint.sh --fix    reformat the sources in place first
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mapfile -t sources < <(git ls-files '*.cpp' '*.h')

status=0
[ "${1:-}" = --fix ] && clang-format -i "${sources[@]}"
echo "=== clang-format"
clang-format --dry-run --Werror "${sources[@]}" || status=1

tidy() {  # tidy BUILD-FOLDER FILE-PATTERN
  run-clang-tidy -p "$1" -quiet -j"$(nproc)" "$2" 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' | { grep -E '(warning|error):' || true; } | sort -u
}
echo "=== clang-tidy"
cmake -S . -B build-lint -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-lint-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDABREL_FUZZ=ON >/dev/null
# Every C++ source of the plain build, whatever its folder (not the build's own files).
found=$( { tidy build-lint "$root/(?!build)[^/]+/.*\\.cpp\$"
           tidy build-lint-fuzz "$root/fuzz/.*\\.cpp\$"; } )
if [ -n "$found" ]; then
  echo "$found"
  status=1
fi
[ $status -eq 0 ] && echo "clean"
exit $status
