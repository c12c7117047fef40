#!/usr/bin/env bash
# Builds and runs every test. The MySQL tests need a private MariaDB server,
# which this script starts on a free loopback port and always stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/build.sh build
# The same sources with AddressSanitizer and UndefinedBehaviorSanitizer.
tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDABREL_SANITIZE=ON

status=0
if [ -x tools/mariadb-server.sh ]; then
  # shellcheck source=/dev/null
  source tools/mariadb-server.sh
  start_private_mariadb "$root/build/mariadb"
  trap stop_private_mariadb EXIT
fi
(cd build && ctest --output-on-failure -j"$(nproc)") || status=$?
echo "=== the sanitizer build"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:suppressions="$root/tests/asan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j"$(nproc)") || status=$?
exit $status
