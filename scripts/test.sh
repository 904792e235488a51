#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: the unit and
# dialogue tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests of the built program in a real
# terminal (tmux) and through pipes, the formatting check, and about 30
# seconds of each fuzz target (clang's libFuzzer, from libclang-rt-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev tmux clang-format clang libclang-rt-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing: ${missing[*]} (install them with apt-get as root)" >&2
    exit 1
  fi
fi

jobs=$(nproc)
clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.h')

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test --parallel "$jobs" >/dev/null
ctest --test-dir build/test --output-on-failure --parallel "$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKMITOCET_SANITIZE=ON >/dev/null
cmake --build build/sanitize --parallel "$jobs" >/dev/null
ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"

scripts/fuzz.sh 30
