#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for this project and runs one job:
#   tools/bootstrap.sh demo   install what is missing, build, run sorvik on the example
#   tools/bootstrap.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

job=${1:-}
case "$job" in
  demo|test) ;;
  *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac

tools/install-packages.sh
case "$job" in
  demo) tools/build.sh build && (cd examples && ../build/sqlite3/sorvik demo.rexx) ;;
  test) tools/run-tests.sh ;;
esac
