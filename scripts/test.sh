#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: the unit and
# dialogue tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests of the built program in a real
# terminal (tmux) and through pipes, the formatting check, and about 30
# seconds of each fuzz target (clang's libFuzzer, from libclang-rt-dev).
#
#   scripts/test.sh           everything, as CI runs it (.ci/run)
#   scripts/test.sh --fast    only the x86-64 build's tests (unit, dialogue,
#                             built program, install) and the formatting:
#                             no sanitizer build, fuzzing or aarch64 stage
set -euo pipefail
cd "$(dirname "$0")/.."
fast=false
case "${1:-}" in
--fast) fast=true ;;
"") ;;
*)
  echo "usage: scripts/test.sh [--fast]" >&2
  exit 2
  ;;
esac
# No check may wait on the terminal for input that never comes.
exec </dev/null

packages=(cmake g++ make libgtest-dev libmpfr-dev tmux clang-format clang libclang-rt-dev librsvg2-bin libxml2-utils)
# The install tests: groff renders the manual page and man-db shows the
# installed one, mandoc lints it, dpkg-dev's dpkg-shlibdeps gives the
# package its Depends, lintian checks it, and debhelper (with
# build-essential, which dpkg-buildpackage asks for) builds the Debian
# source package (debian/) with dpkg-buildpackage.
packages+=(groff-base man-db mandoc dpkg-dev lintian debhelper build-essential)
# setfacl and setfattr give the files an SVG replaces their ACLs and
# extended attributes.
packages+=(acl attr)
# The completion's tests drive it with bash-completion's own functions.
packages+=(bash-completion)
# The bench compiles the printed set-up for the 8051 and times it in ucsim.
packages+=(sdcc sdcc-ucsim)
# The CSV is read by Python's csv module, as a spreadsheet reads it.
packages+=(python3)
. scripts/packages.sh
ensure_packages "${packages[@]}"

jobs=$(nproc)
# From the folders rather than from git, so that a copy without .git (a
# downloaded archive) is checked the same; a list found empty is a failure.
mapfile -t sources < <(find src tests -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ ${#sources[@]} -eq 0 ]; then
  echo "no C++ sources found under src/ and tests/" >&2
  exit 1
fi
clang-format --dry-run --Werror "${sources[@]}"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKMITOCET_WERROR=ON >/dev/null
cmake --build build/test --parallel "$jobs" >/dev/null
ctest --test-dir build/test --output-on-failure --parallel "$jobs"
$fast && exit 0

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKMITOCET_SANITIZE=ON -DKMITOCET_WERROR=ON \
  >/dev/null
cmake --build build/sanitize --parallel "$jobs" >/dev/null
ctest --test-dir build/sanitize --output-on-failure --parallel "$jobs"

scripts/fuzz.sh 30

# The same tests of a build for 64-bit ARM, which has only the software
# extended arithmetic, under qemu-user.
scripts/aarch64.sh
