#!/usr/bin/env bash
# Builds the program for 64-bit ARM Linux, where long double is not the x87
# 80-bit format and only the software extended arithmetic exists, and runs
# its tests there: Debian's cross compiler against the arm64 multiarch
# libraries, and qemu-user running the unit tests, the tests of the built
# program (through pipes and in tmux) and the README's session, each
# checking the same figures as in the host's build.
set -euo pipefail
cd "$(dirname "$0")/.."
# No check may wait on the terminal for input that never comes.
exec </dev/null

build=build/aarch64
start=$SECONDS

# The arm64 libraries come from the same archive as the host's, once dpkg
# takes that architecture; `file` shows what the build made.
packages=(cmake make file tmux g++-aarch64-linux-gnu qemu-user libgtest-dev:arm64 libmpfr-dev:arm64)
. scripts/packages.sh
ensure_packages "${packages[@]}"

jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKMITOCET_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$jobs" >/dev/null

# A host build that slipped through would pass every test below and prove
# nothing, so the program must be an ARM one.
description=$(file -b "$build/kmitocet")
echo "$build/kmitocet: $description"
case $description in
  *"ARM aarch64"*) ;;
  *)
    echo "$build/kmitocet is not an aarch64 program" >&2
    exit 1
    ;;
esac

# ctest starts each test executable under the emulator named in the
# toolchain file; the tests that start the program itself go through the
# wrapper script the build wrote beside them.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
echo "aarch64 build and tests: $((SECONDS - start)) s"
