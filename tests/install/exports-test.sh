#!/usr/bin/env bash
# A package library exports the entry points of its build's function table
# (the names of its export map), every one of them and nothing else.
#   exports-test.sh LIBRARY EXPORT_MAP
set -uo pipefail
library=$1
map=$2
want=$(sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' "$map" | sort)
have=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort)
[ -n "$want" ] || { echo "no entry points in $map"; exit 1; }
if [ "$want" != "$have" ]; then
  echo "$(basename "$library") exports other names than its function table's entry points:"
  diff <(echo "$want") <(echo "$have")
  exit 1
fi
