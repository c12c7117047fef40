#!/usr/bin/env bash
# Soak: 1,000,000 single-row fetches and 100,000 cycles of connect, prepare,
# execute, dispose and disconnect per build, printing the peak resident memory
# at a tenth of each run and at its end (they should agree within 5%).
#   bench/soak.sh [fetches cycles]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fetches=${1:-1000000}
cycles=${2:-100000}
tools/build.sh build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/dabrel-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp bench/soak/*.rexx "$work"
cd "$work"
echo "=== sorvik"
"$root/build-bench/sqlite3/sorvik" sorvik-soak.rexx "soak.db $fetches $cycles"
