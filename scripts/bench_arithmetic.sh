#!/usr/bin/env bash
# Builds and runs kmitocet_arithmetic_proof: the software extended
# arithmetic against the x87 unit's on 10^7 random operand pairs for each
# of add, subtract, multiply and divide and on 10^7 conversions to single.
# Prints the differences (there must be none) and, measured side by side on
# the same operands, the nanoseconds per operation of each and their ratio.
# Needs a host whose long double is the x87 80-bit format (x86-64).
#
#   scripts/bench_arithmetic.sh [--build DIR] [--count N] [--seed S]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench-arithmetic
arguments=()
while [ $# -gt 0 ]; do
  case "$1" in
  --build) build=$2; shift 2 ;;
  --count | --seed) arguments+=("$1" "$2"); shift 2 ;;
  *)
    echo "usage: scripts/bench_arithmetic.sh [--build DIR] [--count N] [--seed S]" >&2
    exit 2
    ;;
  esac
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kmitocet_arithmetic_proof >/dev/null
"$build/tests/kmitocet_arithmetic_proof" "${arguments[@]}"
