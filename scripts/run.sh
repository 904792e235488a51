#!/usr/bin/env bash
# Builds kmitocet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v make >/dev/null || missing+=(make)
# GNU MPFR, for the software arithmetic.
dpkg-query -W -f='${Status}' libmpfr-dev 2>/dev/null | grep -q "install ok installed" ||
  missing+=(libmpfr-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing: ${missing[*]} (install them with apt-get as root)" >&2
    exit 1
  fi
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --parallel >/dev/null
exec build/release/kmitocet "$@"
