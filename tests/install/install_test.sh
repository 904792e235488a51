#!/usr/bin/env bash
# What a user installs and reads, run by CTest:
#   install_test.sh package BUILD_DIR VERSION CMAKE CPACK
#     `cmake --install --strip` into a scratch prefix, then the Debian
#     package made by `cpack`: its files, its fields, lintian's verdict, the
#     program and manual page unpacked from it and used there; and, only
#     with KMITOCET_TEST_SYSTEM_INSTALL=1 and as root, the package installed
#     into the system, used and removed again (without root, status 77).
#   install_test.sh leaves-system BUILD_DIR VERSION CMAKE CPACK
#     The package test without KMITOCET_TEST_SYSTEM_INSTALL leaves dpkg's
#     list of packages and its logs as they were.
#   install_test.sh package-modes SOURCE_DIR CMAKE GENERATOR
#     From a group-writable copy of the source, the files made for the
#     package are 0644.
#   install_test.sh manual MANUAL_PAGE VERSION
#     The manual page has its sections, renders and lints without a
#     warning (groff, man, mandoc), fits 80 columns, carries the licence.
#   install_test.sh manual-examples MANUAL_PAGE PROGRAM
#     The commands of the manual's EXAMPLES give what it shows.
#   install_test.sh readme-session README PROGRAM
#     The README's session is what the program writes for the answers it
#     names, with the search's lines shortened as the README says.
#   install_test.sh user-build SOURCE_DIR CMAKE GENERATOR CXX_COMPILER
#     A build with -DBUILD_TESTING=OFF needs no GoogleTest, and compiles
#     without -Werror but with the flags that keep the arithmetic exact.
#   install_test.sh uninstall BUILD_DIR CMAKE
#     The uninstall target removes what `cmake --install` put in place,
#     with and without DESTDIR, and nothing else.
#   install_test.sh compile-flags SOURCE_DIR CMAKE GENERATOR
#     The folders mapped out of the objects; _FORTIFY_SOURCE as the
#     optimisation and the given flags call for.
#   install_test.sh reproducible SOURCE_DIR CMAKE GENERATOR
#     Two builds from two folders at two epochs, one under umask 077, give
#     the same .deb.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Killed by ctest's time-out, it still cleans up on the way out.
trap 'exit 143' TERM INT
here=$(cd "$(dirname "$0")" && pwd)

# The first line of the program's answer to --version, from the binary at
# $1; the copyright and licence follow it.
expect_version() {
  local answer
  answer=$("$1" --version </dev/null) || fail "$1 --version: status $?"
  answer=${answer%%$'\n'*}
  [ "$answer" = "kmitocet $version" ] || fail "$1 --version says '$answer', not 'kmitocet $version'"
}

# The package a library's file belongs to; with /lib a link to /usr/lib,
# dpkg may know the file by either name.
owning_package() {
  local candidate
  for candidate in "$1" "/usr$1" "$(readlink -f "$1")"; do
    if dpkg -S "$candidate" >"$scratch/owner" 2>/dev/null; then
      head -n 1 "$scratch/owner" | cut -d: -f1
      return
    fi
  done
  fail "no package holds $1"
}

package() {
  local build=$1 cmake=$3 cpack=$4
  version=$2

  local prefix="$scratch/prefix"
  "$cmake" --install "$build" --prefix "$prefix" --strip >/dev/null
  local installed
  installed=$(cd "$prefix" && find . -type f | sort)
  # The package's own files (the copyright in Debian's format, the Debian
  # changelog, lintian's overrides) are not a user's.
  [ "$installed" = $'./bin/kmitocet\n./share/bash-completion/completions/kmitocet\n./share/doc/kmitocet/NEWS\n./share/man/man1/kmitocet.1.gz' ] ||
    fail "installed files other than the program, its NEWS and its manual page:"$'\n'"$installed"
  expect_version "$prefix/bin/kmitocet"
  expect_stripped "$prefix/bin/kmitocet"
  expect_manual_gzipped "$prefix/share/man/man1/kmitocet.1.gz" "$build/kmitocet.1"
  expect_completion_found "$prefix/share"
  cmp -s "$prefix/share/doc/kmitocet/NEWS" "$here/../../NEWS" || fail "the installed NEWS is not NEWS"

  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$scratch/cpack.log")"
  local debs=("$scratch"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
  local deb=${debs[0]}
  local arch
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "kmitocet_${version}_${arch}.deb" ] ||
    fail "the package is named $(basename "$deb")"

  local contents
  contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
  for path in ./usr/bin/kmitocet ./usr/share/man/man1/kmitocet.1.gz ./usr/share/doc/kmitocet/copyright \
    ./usr/share/doc/kmitocet/changelog.gz ./usr/share/doc/kmitocet/NEWS \
    ./usr/share/lintian/overrides/kmitocet ./usr/share/bash-completion/completions/kmitocet; do
    grep -qx -- "$path" <<<"$contents" || fail "the package lacks $path:"$'\n'"$contents"
  done
  expect_lintian_clean "$deb"

  local field
  for field in Package Version Architecture Maintainer Description Depends Section; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field field"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = kmitocet ] || fail "Package: $(dpkg-deb -f "$deb" Package)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
    fail "Architecture: $(dpkg-deb -f "$deb" Architecture)"
  local maintainer
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  grep -Eq '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer" ||
    fail "Maintainer is not 'Name <address>': $maintainer"
  # The names reserved for examples, and the machine itself, reach nobody.
  if grep -Eiq '@(([^>]*\.)?example\.(org|com|net)|localhost(\.localdomain)?)>$' <<<"$maintainer"; then
    fail "Maintainer is a placeholder: $maintainer (set KMITOCET_MAINTAINER)"
  fi
  # A synopsis, then a long description of lines that begin with a blank.
  local description
  description=$(dpkg-deb -f "$deb" Description)
  [ "$(wc -l <<<"$description")" -ge 2 ] || fail "the Description has no long part: $description"
  if tail -n +2 <<<"$description" | grep -qv '^ [^ ]'; then
    fail "a line of the long Description does not begin with one blank:"$'\n'"$description"
  fi
  if grep -q '.\{81\}' <<<"$description"; then
    fail "a line of the Description is longer than 80 characters:"$'\n'"$description"
  fi
  [ "$(sed -n 2p <<<"$description")" != " $(head -n 1 <<<"$description")" ] ||
    fail "the long Description repeats the synopsis:"$'\n'"$description"

  local root="$scratch/root"
  dpkg-deb -x "$deb" "$root"
  local unpacked="$root/usr/bin/kmitocet"
  expect_version "$unpacked"
  expect_stripped "$unpacked"
  expect_manual_gzipped "$root/usr/share/man/man1/kmitocet.1.gz" "$build/kmitocet.1"
  expect_copyright "$root/usr/share/doc/kmitocet/copyright"
  local changelog="$root/usr/share/doc/kmitocet/changelog.gz"
  expect_reproducible_gzip "$changelog"
  gzip -dc "$changelog" | head -n 1 | grep -q "^kmitocet ($version) " ||
    fail "the changelog's first entry is not for $version: $(gzip -dc "$changelog" | head -n 1)"

  # Each library the program needs belongs to a package that Depends names.
  local depends needed library path owner
  depends=$(dpkg-deb -f "$deb" Depends)
  # The package names alone, one a line, without versions.
  local named
  named=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
  needed=$(readelf -d "$unpacked" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || fail "readelf found no library the program needs"
  for library in $needed; do
    # The dynamic loader is the interpreter, not found through ldd's "=>".
    path=$(ldd "$unpacked" | awk -v lib="$library" '$1 == lib && $2 == "=>" {print $3}')
    [ -n "$path" ] || continue
    owner=$(owning_package "$path")
    grep -qxF -- "$owner" <<<"$named" ||
      fail "$library comes from $owner, which Depends ($depends) does not name"
  done
  # MPFR and the C++ run-time are shared, not linked in. GMP comes with
  # MPFR: the program calls none of its functions itself, so the linker
  # (with Debian's --as-needed) does not name it, nor dpkg-shlibdeps.
  for owner in libmpfr6 libstdc++6 libgcc-s1 libc6; do
    grep -qxF -- "$owner" <<<"$named" || fail "Depends ($depends) does not name $owner"
  done
  dpkg-query -W -f='${Depends}' libmpfr6 | grep -q 'libgmp10' ||
    fail "libmpfr6 does not bring libgmp10: $(dpkg-query -W -f='${Depends}' libmpfr6)"

  unpacked_use "$root"
  # Installing into the system changes the machine the tests run on, so it
  # is done only when asked for, as CI does on its throw-away machines.
  [ "${KMITOCET_TEST_SYSTEM_INSTALL:-0}" = 1 ] || return 0
  if [ "$(id -u)" != 0 ]; then
    echo "not root: the package is not installed into the system"
    exit 77
  fi
  system_install "$deb"
}

# The package's files used where they were unpacked: the program against
# the system's shared libraries, its manual page read with man.
unpacked_use() {
  local root=$1
  local program="$root/usr/bin/kmitocet"
  expect_shared_libraries "$program"
  readme_session "$here/../../README.md" "$program"
  MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man1/kmitocet.1.gz" >"$scratch/man" 2>&1 ||
    fail "man -l on the unpacked page: $(cat "$scratch/man")"
  grep -q "kmitocet $version" "$scratch/man" || fail "the unpacked manual page is not of version $version"
}

# Nothing the program needs is missing, and MPFR, GMP and the C++ run-time
# are the system's shared libraries.
expect_shared_libraries() {
  local program=$1 library
  ldd "$program" >"$scratch/ldd" || fail "ldd $program: $(cat "$scratch/ldd")"
  if grep -q 'not found' "$scratch/ldd"; then
    fail "$program misses libraries:"$'\n'"$(cat "$scratch/ldd")"
  fi
  for library in libmpfr.so.6 libgmp.so.10 libstdc++.so.6 libgcc_s.so.1; do
    awk -v lib="$library" '$1 == lib && $2 == "=>" && $3 ~ /^\// {found = 1} END {exit !found}' \
      "$scratch/ldd" ||
      fail "$program does not load the shared $library:"$'\n'"$(cat "$scratch/ldd")"
  done
}

# What the system's package manager knows and has logged, before and after
# the package test run without being asked to install: the same.
leaves_system() {
  local state_before="$scratch/state-before" state_after="$scratch/state-after"
  system_package_state >"$state_before"
  env -u KMITOCET_TEST_SYSTEM_INSTALL "$0" package "$@" >"$scratch/package.log" 2>&1 ||
    fail "the package test failed:"$'\n'"$(cat "$scratch/package.log")"
  system_package_state >"$state_after"
  diff -u "$state_before" "$state_after" >"$scratch/state.diff" ||
    fail "the package test changed the system's packages:"$'\n'"$(cat "$scratch/state.diff")"
}

system_package_state() {
  dpkg -l
  local log
  for log in /var/log/dpkg.log /var/log/apt/history.log; do
    if [ -e "$log" ]; then
      echo "$log: $(wc -c <"$log") bytes, $(sha256sum <"$log")"
    else
      echo "$log: none"
    fi
  done
  [ ! -e /usr/bin/kmitocet ] || echo "/usr/bin/kmitocet: $(sha256sum </usr/bin/kmitocet)"
}

# A program without its symbol table and debugging sections.
expect_stripped() {
  local sections
  sections=$(readelf -S -W "$1")
  if grep -Eq '\.(symtab|debug_[a-z]+) ' <<<"$sections"; then
    fail "$1 is not stripped"
  fi
}

# gzip -n's bytes: no name and no time in the header, so that every build
# gives the same file.
expect_reproducible_gzip() {
  gzip -t "$1" || fail "$1 is not gzip data"
  local flags_and_time
  flags_and_time=$(od -An -tx1 -j3 -N5 "$1" | tr -d ' \n')
  [ "$flags_and_time" = 0000000000 ] || fail "$1 carries a name or a time (header bytes $flags_and_time)"
}

# bash-completion, by its own search of the data folders ($XDG_DATA_DIRS),
# finds the completion installed under the data folder $1; skipped where
# bash-completion is not installed.
expect_completion_found() {
  local loader=/usr/share/bash-completion/bash_completion
  [ -r "$loader" ] || return 0
  local found
  found=$(XDG_DATA_DIRS="$1" bash --norc --noprofile -c '. "$0"
    if declare -F _comp_load >/dev/null; then _comp_load kmitocet; else __load_completion kmitocet; fi &&
      complete -p kmitocet' "$loader" 2>&1) ||
    fail "bash-completion does not find the completion installed under $1: $found"
}

expect_manual_gzipped() {
  local page=$1 source=$2
  expect_reproducible_gzip "$page"
  gzip -dc "$page" | cmp -s - "$source" || fail "$page is not the manual page $source"
}

# Debian's machine-readable format, the program's own licence, and the
# licences of the libraries it is linked against.
expect_copyright() {
  local file=$1
  head -n 1 "$file" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$file is not in the machine-readable format: $(head -n 1 "$file")"
  grep -qx 'License: Expat' "$file" || fail "$file names no Expat (MIT) licence"
  grep -q 'Copyright: 2026 kmitocet developers' "$file" || fail "$file names no copyright holder"
  local licence
  for licence in 'MPFR (libmpfr6,' 'LGPL-3+)' 'GNU MP (libgmp10,' 'LGPL-3+ or GPL-2+'; do
    tr '\n' ' ' <"$file" | sed 's/  */ /g' | grep -qF -- "$licence" || fail "$file does not say '$licence'"
  done
  # The licence's text is the one at the top of the source tree.
  sed -n '/^License: Expat$/,/^$/p' "$file" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$scratch/expat"
  tail -n +5 "$here/../../LICENSE" | cmp -s - "$scratch/expat" ||
    fail "the Expat licence in $file is not the text of LICENSE"
}

# lintian's errors and warnings fail the package; an info tag must carry an
# override (with its reason) in the package's own overrides file.
expect_lintian_clean() {
  command -v lintian >/dev/null || fail "lintian is not installed (scripts/test.sh installs it)"
  local status=0 unoptimised=()
  # Without the optimiser there is no _FORTIFY_SOURCE, so a Debug (or
  # sanitizer) build's program has no checked calls; a user's build has.
  [ "${KMITOCET_BUILD_TYPE:-}" = Debug ] && unoptimised=(--suppress-tags hardening-no-fortify-functions)
  lintian --fail-on error,warning --display-info "${unoptimised[@]}" "$1" >"$scratch/lintian" 2>&1 ||
    status=$?
  [ "$status" -eq 0 ] || fail "lintian (status $status):"$'\n'"$(cat "$scratch/lintian")"
  if grep -q '^[EWI]: ' "$scratch/lintian"; then
    fail "lintian's tags without an override:"$'\n'"$(cat "$scratch/lintian")"
  fi
}

# The package installed as a user installs it, its program run from where
# it landed against the system's shared libraries, its manual page read
# with man, then removed without a trace. One such test at a time on the
# machine; one that would replace a kmitocet already there does not start.
system_install() {
  local deb=$1
  exec 9>/run/lock/kmitocet-install-test.lock
  flock -w 90 9 || fail "another install test held the lock for 90 s"
  if dpkg-query -W -f='${Status}' kmitocet 2>/dev/null | grep -q installed; then
    fail "kmitocet is installed already; this test would replace it (apt-get remove kmitocet first)"
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=60 \
    "$deb" >"$scratch/apt.log" 2>&1 || fail "apt-get install $deb:"$'\n'"$(cat "$scratch/apt.log")"
  # Whatever fails from here on, the package does not stay.
  trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kmitocet >/dev/null 2>&1; rm -rf "$scratch"' EXIT

  local program=/usr/bin/kmitocet
  expect_version "$program"
  expect_shared_libraries "$program"
  readme_session "$here/../../README.md" "$program"
  MANPAGER=cat MANWIDTH=80 man kmitocet >"$scratch/man" 2>&1 || fail "man kmitocet: $(cat "$scratch/man")"
  grep -q "kmitocet $version" "$scratch/man" || fail "man kmitocet shows no page of version $version"

  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=60 kmitocet \
    >"$scratch/apt.log" 2>&1 || fail "apt-get remove kmitocet:"$'\n'"$(cat "$scratch/apt.log")"
  trap 'rm -rf "$scratch"' EXIT
  dpkg-query -W -f='${Status}' kmitocet 2>/dev/null | grep -q 'install ok installed' &&
    fail "kmitocet is still installed after apt-get remove"
  local path
  for path in /usr/bin/kmitocet /usr/share/man/man1/kmitocet.1.gz /usr/share/doc/kmitocet \
    /usr/share/lintian/overrides/kmitocet; do
    [ ! -e "$path" ] || fail "$path is left after apt-get remove"
  done
}

manual() {
  local page=$1
  version=$2
  [ -f "$page" ] || fail "no manual page at $page"
  local warnings
  warnings=$(groff -man -ww -z "$page" 2>&1 </dev/null) || fail "groff failed: $warnings"
  [ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"
  grep -q "^\.TH KMITOCET 1 .*\"kmitocet $version\"" "$page" ||
    fail "the manual page's title line does not carry version $version"
  # Every section a user looks for.
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT EXAMPLES AUTHORS \
    "REPORTING BUGS" COPYRIGHT "SEE ALSO"; do
    grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}$" "$page" || fail "the manual page has no $section section"
  done
  # mandoc's lint, to its style messages, and man-db's own warnings.
  command -v mandoc >/dev/null || fail "mandoc is not installed (scripts/test.sh installs it)"
  warnings=$(mandoc -Tlint -W style "$page" 2>&1) || fail "mandoc -Tlint:"$'\n'"$warnings"
  [ -z "$warnings" ] || fail "mandoc -Tlint:"$'\n'"$warnings"
  warnings=$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/rendered") ||
    fail "man -l: $warnings"
  [ -z "$warnings" ] || fail "man --warnings:"$'\n'"$warnings"
  # Every line fits a terminal of 80 columns, counted in characters.
  local long
  long=$(LC_ALL=C.UTF-8 grep -n '.\{81\}' "$scratch/rendered") &&
    fail "lines past 80 columns under MANWIDTH=80:"$'\n'"$long"
  # The licence's notice goes with every copy, a plain install's too.
  grep -q 'The above copyright notice and this permission notice shall be included' \
    "$scratch/rendered" || fail "the manual page's COPYRIGHT lacks the licence's notice"
  return 0
}

# The commands the manual page's EXAMPLES show after "$ " (joined over the
# lines that end in "\" or "|"), run with the program as `kmitocet`, give
# the lines shown under them.
manual_examples() {
  local page=$1 program=$2
  mkdir "$scratch/bin"
  case $program in /*) ;; *) program=$PWD/$program ;; esac
  ln -s "$program" "$scratch/bin/kmitocet"
  MANPAGER=cat MANWIDTH=80 man -l "$page" 2>/dev/null |
    sed -n '/^EXAMPLES$/,/^[A-Z]/{/^[A-Z]/d; s/^       //; p}' >"$scratch/examples"
  local line command="" shown="" open=false ran=0
  run_example() {
    [ -n "$command" ] || return 0
    local made
    made=$(cd "$scratch" && PATH="$scratch/bin:$PATH" bash -c "set -o pipefail; $command" 2>&1) ||
      fail "the manual's example failed: $command"$'\n'"$made"
    [ "$made" = "${shown%$'\n'}" ] ||
      fail "the manual's example '$command' shows"$'\n'"$shown"$'\n'"the program gives"$'\n'"$made"
    ran=$((ran + 1))
    command=""
  }
  while IFS= read -r line; do
    if $open; then
      line=${line#"${line%%[! ]*}"}
    elif [ "${line#\$ }" != "$line" ]; then
      run_example
      line=${line#\$ }
      shown=""
    elif [ -n "$command" ] && [ -n "$line" ]; then
      shown+=$line$'\n'
      continue
    else
      run_example
      continue
    fi
    open=false
    case $line in
    *\\) line=${line%\\} open=true ;;
    *\|) open=true ;;
    esac
    command+=$line
    $open && command+=" "
  done <"$scratch/examples"
  run_example
  [ "$ran" -ge 3 ] || fail "only $ran commands found in the manual's EXAMPLES"
}

readme_session() {
  local readme=$1 program=$2
  local shown="$scratch/shown" made="$scratch/made"
  # The first fenced block after the heading.
  awk '/^## A session$/ {section = 1; next}
       section && /^```/ {if (inside) exit; inside = 1; next}
       inside {print}' "$readme" >"$shown"
  [ -s "$shown" ] || fail "no session in $readme"
  # The first three lines of the search and its last two, the rest counted.
  printf '500\n5\n12\n1\n' | "$program" | sed 's/ *$//' |
    awk '/^ f / {probe[++probes] = $0; next}
         probes && !done {
           for (i = 1; i <= 3; ++i) print probe[i]
           print "  ... " probes - 5 " more lines of the search ..."
           print probe[probes - 1]; print probe[probes]; done = 1
         }
         {print}' >"$made"
  diff -u "$made" "$shown" >"$scratch/diff" ||
    fail "the README's session is not the program's output (- program, + README):"$'\n'"$(cat "$scratch/diff")"
}

user_build() {
  local source=$1 cmake=$2 generator=$3 compiler=$4
  local build="$scratch/user"
  # What the project itself adds, without the flags of a distribution's
  # build that runs the tests (dpkg-buildflags' -Werror=format-security).
  env -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
    "$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$scratch/configure.log" 2>&1 ||
    fail "configuring without GoogleTest: $(cat "$scratch/configure.log")"
  local commands="$build/compile_commands.json"
  [ -s "$commands" ] || fail "no compile commands in $commands"
  local compiles
  compiles=$(grep -c '"command"' "$commands")
  [ "$compiles" -gt 0 ] || fail "no compile command in $commands"
  if grep -q -- '-Werror' "$commands"; then
    fail "a user's build compiles with -Werror"
  fi
  if grep -q '/tests/' "$commands"; then
    fail "a build with BUILD_TESTING=OFF compiles the tests"
  fi
  local flag
  for flag in -ffp-contract=off -fno-fast-math -frounding-math; do
    [ "$(grep -c -- "\"command\".*$flag" "$commands")" -eq "$compiles" ] ||
      fail "not every compile of a user's build has $flag"
  done
}

# A checkout made under umask 002 has group-writable files; the files the
# build makes for the package are 0644 all the same, or lintian refuses the
# package. Configuring and compressing show it without compiling.
package_modes() {
  local source=$1 cmake=$2 generator=$3
  local copy="$scratch/source" build="$scratch/modes"
  mkdir "$copy"
  tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf - ||
    fail "copying $source"
  chmod -R g+w "$copy"
  local packager="Pat Packager <pat@packagers.kmitocet.org>"
  "$cmake" -S "$copy" -B "$build" -G "$generator" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DKMITOCET_MAINTAINER="$packager" \
    >"$scratch/configure.log" 2>&1 || fail "configuring: $(cat "$scratch/configure.log")"
  "$cmake" --build "$build" --target kmitocet_compressed >"$scratch/build.log" 2>&1 ||
    fail "compressing: $(cat "$scratch/build.log")"
  # The packager signs the package's changelog; the copyright names the
  # program's own developers whoever packages it.
  gzip -dc "$build/package-only/changelog.gz" | grep -qF -- " -- $packager  " ||
    fail "the package's changelog is not signed by KMITOCET_MAINTAINER ($packager)"
  grep -qx 'Upstream-Contact: kmitocet developers <kmitocet-devel@lists.kmitocet.org>' \
    "$build/package-only/copyright" ||
    fail "the copyright's Upstream-Contact: $(grep '^Upstream-Contact' "$build/package-only/copyright")"
  local file mode
  for file in kmitocet.1.gz NEWS package-only/copyright package-only/changelog.gz \
    package-only/kmitocet; do
    mode=$(stat -c %a "$build/$file") || fail "no $file"
    [ "$mode" = 644 ] || fail "$file is made $mode from a group-writable checkout"
  done
}

# `cmake --install` and the uninstall target, plainly and with DESTDIR:
# every file the install listed goes, with the program's own doc folder;
# a file beside them stays; an uninstall with another DESTDIR than the
# install's removes nothing.
uninstall() {
  local build=$1 cmake=$2
  local prefix="$scratch/prefix" stage="$scratch/stage"
  mkdir -p "$prefix/share/man/man1"
  echo other >"$prefix/share/man/man1/other.1"
  local destdir expected
  for destdir in "" "$stage"; do
    DESTDIR=$destdir "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
      fail "install (DESTDIR='$destdir'): $(cat "$scratch/install.log")"
    [ -x "$destdir$prefix/bin/kmitocet" ] || fail "DESTDIR='$destdir': no $destdir$prefix/bin/kmitocet"
    expected=$(cd "$destdir$prefix" && find . -type f ! -name other.1 | sort)
    [ "$(sed "s|^$prefix|.|" "$build/install_manifest.txt" | sort)" = "$expected" ] ||
      fail "the manifest does not list what was installed:"$'\n'"$(cat "$build/install_manifest.txt")"
    if [ -n "$destdir" ]; then
      # The same names outside the stage are not the install's.
      mkdir -p "$prefix/bin" && echo decoy >"$prefix/bin/kmitocet"
      DESTDIR="$scratch/elsewhere" "$cmake" --build "$build" --target uninstall \
        >"$scratch/uninstall.log" 2>&1 && fail "an uninstall with another DESTDIR went ahead"
      grep -q 'nothing removed' "$scratch/uninstall.log" ||
        fail "the refusal says: $(cat "$scratch/uninstall.log")"
      [ -x "$destdir$prefix/bin/kmitocet" ] || fail "the refused uninstall removed the program"
    fi
    "$cmake" --build "$build" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
      fail "uninstall (DESTDIR='$destdir'): $(cat "$scratch/uninstall.log")"
    local left
    left=$(cd "$destdir$prefix" && find . ! -type d ! -name other.1)
    [ -z "$left" ] || fail "left after the uninstall (DESTDIR='$destdir'): $left"
    [ ! -e "$destdir$prefix/share/doc/kmitocet" ] || fail "the doc folder is left (DESTDIR='$destdir')"
    [ -d "$destdir$prefix/share/man/man1" ] || fail "the shared man1 folder went (DESTDIR='$destdir')"
  done
  [ "$(cat "$prefix/bin/kmitocet")" = decoy ] || fail "the staged uninstall removed $prefix/bin/kmitocet"
  [ -f "$prefix/share/man/man1/other.1" ] || fail "another program's manual page went"
}

# What the compiler is given: the source and build folders mapped out of
# the objects, ahead of the user's or the distribution's flags so that
# their own maps win; _FORTIFY_SOURCE=2 only where the build optimises and
# no flag chose a level.
compile_flags() {
  local source=$1 cmake=$2 generator=$3
  local case=0 build_type cxxflags fortify
  while read -r build_type cxxflags fortify; do
    case=$((case + 1))
    # The table's "+" is a blank of the flags, "-" none at all.
    [ "$cxxflags" = - ] && cxxflags=""
    cxxflags=${cxxflags//+/ }
    local build="$scratch/flags$case"
    CXXFLAGS="$cxxflags" "$cmake" -S "$source" -B "$build" -G "$generator" -DBUILD_TESTING=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE="$build_type" \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$scratch/configure.log" 2>&1 ||
      fail "configuring $build_type with CXXFLAGS='$cxxflags': $(cat "$scratch/configure.log")"
    grep '"command"' "$build/compile_commands.json" >"$scratch/commands"
    [ -s "$scratch/commands" ] || fail "no compile commands in $build"
    local command found
    while IFS= read -r command; do
      found=$( (grep -o -- '-[DU]_FORTIFY_SOURCE[=0-9]*' <<<"$command" || true) | tr '\n' ' ')
      [ "$found" = "${fortify//,/ } " ] || [ "$fortify$found" = none ] ||
        fail "$build_type, CXXFLAGS='$cxxflags': _FORTIFY_SOURCE given as '$found', not $fortify:"$'\n'"$command"
      local at_source at_build at_user
      at_source=$(grep -bo -- "-ffile-prefix-map=$source=\." <<<"$command" | head -n 1 | cut -d: -f1)
      at_build=$(grep -bo -- "-ffile-prefix-map=$build=\." <<<"$command" | head -n 1 | cut -d: -f1)
      [ -n "$at_source" ] && [ -n "$at_build" ] && [ "$at_source" -lt "$at_build" ] ||
        fail "the source and build folders are not mapped, the build's last:"$'\n'"$command"
      if [ -n "$cxxflags" ]; then
        at_user=$(grep -bo -- " ${cxxflags%% *}" <<<"$command" | head -n 1 | cut -d: -f1)
        [ -n "$at_user" ] && [ "$at_user" -gt "$at_build" ] ||
          fail "CXXFLAGS ($cxxflags) come before the folders' maps:"$'\n'"$command"
      fi
    done <"$scratch/commands"
  done <<'CASES'
RelWithDebInfo - -D_FORTIFY_SOURCE=2
Release - -D_FORTIFY_SOURCE=2
Debug - none
None -O2 -D_FORTIFY_SOURCE=2
None -O0 none
None -g none
None -O2+-D_FORTIFY_SOURCE=3 -D_FORTIFY_SOURCE=3
None -O2+-U_FORTIFY_SOURCE -U_FORTIFY_SOURCE
None -ffile-prefix-map=/elsewhere=.+-O2+-U_FORTIFY_SOURCE+-D_FORTIFY_SOURCE=3 -U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3
RelWithDebInfo -O0+-D_FORTIFY_SOURCE=3 -D_FORTIFY_SOURCE=3
CASES
}

# The source copied to two folders, of names of different lengths, each
# built in a folder of its own and packaged by cpack with its own
# SOURCE_DATE_EPOCH, one of them under umask 077: the two .deb files are
# the same bytes, lintian-clean, and neither program names a folder.
reproducible() {
  local source=$1 cmake=$2 generator=$3
  local jobs side name epoch mask pids=()
  jobs=$(nproc)
  for side in one:1000000000:022 second-copy:1700000000:077; do
    IFS=: read -r name epoch mask <<<"$side"
    (
      umask "$mask"
      mkdir -p "$scratch/$name/kmitocet"
      tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/$name/kmitocet" -xf -
      "$cmake" -S "$scratch/$name/kmitocet" -B "$scratch/$name/build-$name" -G "$generator" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
      "$cmake" --build "$scratch/$name/build-$name" --parallel "$jobs"
      SOURCE_DATE_EPOCH=$epoch cpack -G DEB --config "$scratch/$name/build-$name/CPackConfig.cmake" \
        -B "$scratch/$name/package"
    ) >"$scratch/$name.log" 2>&1 &
    pids+=($!)
  done
  local pid
  for pid in "${pids[@]}"; do
    wait "$pid" || fail "a build failed:"$'\n'"$(tail -n 30 "$scratch"/*.log)"
  done
  local one=("$scratch"/one/package/*.deb) other=("$scratch"/second-copy/package/*.deb)
  [ -f "${one[0]}" ] && [ -f "${other[0]}" ] || fail "cpack made no .deb"
  sha256sum "${one[0]}" "${other[0]}"
  cmp "${one[0]}" "${other[0]}" || fail "the two builds' packages differ"
  expect_lintian_clean "${other[0]}"
  for name in one second-copy; do
    if grep -qaF -e "$scratch" "$scratch/$name/build-$name/kmitocet"; then
      fail "the program built in $scratch/$name names its folder:"$'\n'"$(strings "$scratch/$name/build-$name/kmitocet" | grep -F "$scratch" | head)"
    fi
  done
}

case "${1:-}" in
package) package "$2" "$3" "$4" "$5" ;;
package-modes) package_modes "$2" "$3" "$4" ;;
leaves-system) leaves_system "$2" "$3" "$4" "$5" ;;
manual) manual "$2" "$3" ;;
manual-examples) manual_examples "$2" "$3" ;;
readme-session) readme_session "$2" "$3" ;;
user-build) user_build "$2" "$3" "$4" "$5" ;;
uninstall) uninstall "$2" "$3" ;;
compile-flags) compile_flags "$2" "$3" "$4" ;;
reproducible) reproducible "$2" "$3" "$4" ;;
*)
  echo "usage: $0 package|leaves-system BUILD_DIR VERSION CMAKE CPACK | manual PAGE VERSION |" \
    "manual-examples PAGE PROGRAM | readme-session README PROGRAM |" \
    "user-build SOURCE CMAKE GENERATOR CXX | uninstall BUILD_DIR CMAKE |" \
    "package-modes|compile-flags|reproducible SOURCE CMAKE GENERATOR" >&2
  exit 2
  ;;
esac
