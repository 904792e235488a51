#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each
# for the given number of seconds (30 by default), on a scratch copy of its
# seed corpus under build/fuzz/work so the committed corpus stays small.
# Fails on any finding: a crash, a broken property, a leak or an input that
# runs past its time limit. The input is kept in build/fuzz/findings; run
# build/fuzz/tests/fuzz/fuzz_<target> on that file to see it again, and add
# it to tests/fuzz/corpus/<target> once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
case "$seconds" in
'' | *[!0-9]*)
  echo "usage: scripts/fuzz.sh [seconds per target]" >&2
  exit 2
  ;;
esac

if ! command -v clang++ >/dev/null; then
  echo "missing: clang (install it and libclang-rt-dev with apt-get)" >&2
  exit 1
fi

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKMITOCET_FUZZ=ON -DBUILD_TESTING=OFF -DKMITOCET_WERROR=ON >/dev/null
targets=(number_reader number_format terminal dialogue)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# The longest input each target takes, and how long one run may last
# before it counts as a hang. A dialogue of 128 bytes with the slowest
# searches takes under 10 s with the sanitizers.
declare -A max_len=([number_reader]=300 [number_format]=10 [terminal]=4096 [dialogue]=128)
declare -A timeout=([number_reader]=5 [number_format]=5 [terminal]=10 [dialogue]=30)

rm -rf "$build/work" "$build/findings" "$build/logs"
mkdir -p "$build/work" "$build/findings" "$build/logs"
pids=()
for target in "${targets[@]}"; do
  cp -r "tests/fuzz/corpus/$target" "$build/work/$target"
  "$build/tests/fuzz/fuzz_$target" "$build/work/$target" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout="${timeout[$target]}" \
    -artifact_prefix="$build/findings/$target-" \
    >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$build/logs/$target.log"
  if wait "${pids[$i]}"; then
    summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
    echo "fuzz $target: ${summary:-done}"
  else
    failed=1
    echo "fuzz $target: FAILED, input kept in $build/findings; the end of $log:" >&2
    tail -n 40 "$log" >&2
  fi
done
exit "$failed"
