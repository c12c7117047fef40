#!/usr/bin/env bash
# Rows per second of dabrel against a private MariaDB server: one SQLCOMMAND
# delivering 100,000 rows of 4 columns into a stem, and 100,000 single-row
# SQLFETCH calls; beside them a plain C loop over the client library doing the
# same query. Then a 100,000-row insert in one transaction, once with the text
# built by hand for each row and once through one prepared statement executed
# with bind values. Builds optimised into build-bench/. Not part of the tests.
#   bench/mysql-bench.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rows=${1:-100000}
out=$root/build-bench

tools/build.sh "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
# shellcheck disable=SC2046
cc -O2 -o "$out/mysql-reference" bench/mysql-reference.c $(pkg-config --cflags --libs libmariadb)

# shellcheck source=/dev/null
source tools/mariadb-server.sh
start_private_mariadb "$out/mariadb"
trap stop_private_mariadb EXIT
if [ -n "${DABREL_TEST_NO_SERVER:-}" ]; then
  echo "no MariaDB server: nothing measured" >&2
  exit 1
fi

echo "dabrel ($rows rows of 4 columns):"
"$out/my/dabrel" bench/mysql-bench.rexx "$rows"
echo "reference:"
"$out/mysql-reference" "$rows"
