#!/usr/bin/env bash
# Builds and runs every test. The MySQL tests need a private MariaDB server,
# which this script starts on a free loopback port and always stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/build.sh build

status=0
if [ -x tools/mariadb-server.sh ]; then
  # shellcheck source=/dev/null
  source tools/mariadb-server.sh
  start_private_mariadb "$root/build/mariadb"
  trap stop_private_mariadb EXIT
fi
(cd build && ctest --output-on-failure -j"$(nproc)") || status=$?
exit $status
