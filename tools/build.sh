#!/usr/bin/env bash
# Configures and builds into the given folder; further arguments go to cmake.
# With DABREL_WERROR set (CI sets it), every warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
werror=OFF
[ -n "${DABREL_WERROR:-}" ] && werror=ON
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=$werror "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
