#!/usr/bin/env bash
# CI's fuzz smoke: builds the libFuzzer harnesses with clang (the fuzzing
# build, build-fuzz) and runs every one of them from its seed corpus for
# about 60 seconds in all, four at a time, each an equal share. Fails on any
# crash, leak, timeout (an input that runs over 10 s) or excess of memory,
# showing the finding's report. What the runs find goes to a folder of their
# own, removed at the end.
#   tools/fuzz-smoke.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
total=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDABREL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
mapfile -t targets < <(find fuzz -maxdepth 1 -name '*_fuzz.cpp' -printf '%f\n' | sed 's/_fuzz\.cpp$//' | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built" >&2; exit 1; }
jobs=4
[ ${#targets[@]} -lt $jobs ] && jobs=${#targets[@]}
seconds=$(( total * jobs / ${#targets[@]} ))
[ $seconds -ge 1 ] || seconds=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one target in its own folder; its exit status is the fuzzer's.
run() {
  local target=$1 dir=$work/$1
  mkdir -p "$dir/corpus"
  local seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  (cd "$dir" && exec "$root/build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "${seeds[@]}") \
    >"$dir/log" 2>&1
}

echo "=== fuzz smoke: ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
declare -A pids
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge $jobs ]; do wait -n || true; done
  run "$target" &
  pids[$target]=$!
done
status=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$work/$target/log")
    cov=$(grep -Eo 'DONE +cov: [0-9]+' "$work/$target/log" | grep -Eo '[0-9]+$' || true)
    echo "$target: ${runs:-?} runs, coverage ${cov:-?}"
  else
    status=1
    echo "$target: FAILED"
    grep -E -A30 '^==[0-9]+==.*(ERROR|WARNING)|check failed|SUMMARY|Test unit written' "$work/$target/log" | head -60
  fi
done
exit $status
