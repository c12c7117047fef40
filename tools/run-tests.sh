#!/usr/bin/env bash
# Builds and runs every test. The MySQL tests need a private MariaDB server,
# the PostgreSQL tests a private PostgreSQL server, which this script starts
# on free loopback ports and always stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/build.sh build
# The same sources with AddressSanitizer and UndefinedBehaviorSanitizer.
tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDABREL_SANITIZE=ON

status=0
# shellcheck source=/dev/null
source tools/mariadb-server.sh
# shellcheck source=/dev/null
source tools/postgres-server.sh
trap 'stop_private_mariadb; stop_private_postgres' EXIT
start_private_mariadb "$root/build/mariadb"
start_private_postgres "$root/build/postgres"
(cd build && ctest --output-on-failure -j"$(nproc)") || status=$?
echo "=== the sanitizer build"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:suppressions="$root/tests/asan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j"$(nproc)") || status=$?
exit $status
