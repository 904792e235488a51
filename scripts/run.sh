#!/usr/bin/env bash
# Builds kmitocet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tools where they are not on the PATH already, and GNU MPFR, for the
# software arithmetic.
packages=(libmpfr-dev)
for tool in cmake g++ make; do
  command -v "$tool" >/dev/null || packages+=("$tool")
done
. scripts/packages.sh
ensure_packages "${packages[@]}"
echo "building kmitocet in build/release (the first build takes 15 to 20 s)..." >&2
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --parallel >/dev/null
exec build/release/kmitocet "$@"
