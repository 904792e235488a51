#!/usr/bin/env bash
# How long `kmitocet crystals` and `kmitocet curve` take, side by side with
# the dialogue run through a pipe on the same speed and voltage: each is run
# RUNS times through the built program, and the script prints the time per
# run and its ratio to the dialogue's. Process start-up is in every figure,
# as a user meets it.
#
#   scripts/bench_commands.sh            # builds build/bench (Release) first
#   scripts/bench_commands.sh BINARY [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

binary=${1:-}
runs=${2:-200}
if [ -z "$binary" ]; then
  cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKMITOCET_TESTS=OFF >/dev/null
  cmake --build build/bench --parallel "$(nproc)" >/dev/null
  binary=build/bench/kmitocet
fi
if ! "$binary" crystals 500 5 >/dev/null 2>&1; then
  echo "$binary does not run 'crystals 500 5'" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '500\n5\n12\n1\n' >"$work/dialogue.txt"

# Nanoseconds for RUNS runs of the command given, its output thrown away.
time_runs() {
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do
    "$@" >/dev/null
  done
  end=$(date +%s%N)
  echo $((end - start))
}

dialogue() { "$binary" <"$work/dialogue.txt"; }

baseline=$(time_runs dialogue)
printf '%-44s %9s %11s\n' "$runs runs each" "ms/run" "x dialogue"
report() {
  local label=$1 nanoseconds=$2
  awk -v label="$label" -v ns="$nanoseconds" -v base="$baseline" -v runs="$runs" \
    'BEGIN { printf "%-44s %9.3f %11.2f\n", label, ns / runs / 1e6, ns / base }'
}
report "dialogue 500 at 5 V, 12 MHz chosen (pipe)" "$baseline"
report "crystals 500 5" "$(time_runs "$binary" crystals 500 5)"
report "crystals 500 3 --battery 220 --csv" "$(time_runs "$binary" crystals 500 3 --battery 220 --csv)"
report "crystals 500 5, every option" "$(time_runs "$binary" crystals 500 5 --baud 9600 --frame 10 \
  --battery 220 --board-ma 1 --self-discharge 3)"
report "curve 500 5" "$(time_runs "$binary" curve 500 5)"
report "curve 500 5 --svg FILE" "$(time_runs "$binary" curve 500 5 --svg "$work/curve.svg")"
report "curve 1.2E-41 5 (about 20000 probes)" "$(time_runs "$binary" curve 1.2E-41 5)"
report "/bin/true (starting a process)" "$(time_runs /bin/true)"
