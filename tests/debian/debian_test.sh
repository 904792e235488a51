#!/usr/bin/env bash
# The Debian source package (debian/), built as a distribution builds it,
# run by CTest:
#   debian_test.sh SOURCE_DIR VERSION
# Two private copies of the source, in folders of different names, are
# built at once by dpkg-buildpackage with different SOURCE_DATE_EPOCHs, one
# under umask 077: the first the source package and the binary one, the
# second the binary one alone (-b). Both without the package's tests
# (nocheck), which the suite runs anyway. Lintian is clean on the .dsc,
# the .changes and the .deb at error and warning level; the two builds'
# .debs are the same bytes; and the autopkgtest's tests (debian/tests)
# pass against the package unpacked into a private root, never installed.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Killed by ctest's time-out, it still cleans up on the way out.
trap 'exit 143' TERM INT

source=$1 version=$2
for tool in dpkg-buildpackage dh lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test.sh installs debhelper and lintian)"
done
debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
[ "${debian_version%-*}" = "$version" ] ||
  fail "debian/changelog is for $debian_version, the project is $version"
arch=$(dpkg --print-architecture)
jobs=$(nproc)

pids=()
for side in one:1000000000:022:full second-copy:1700000000:077:binary; do
  IFS=: read -r name epoch mask what <<<"$side"
  (
    umask "$mask"
    tree="$scratch/$name/kmitocet-$version"
    mkdir -p "$tree"
    tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
    only=()
    if [ "$what" = full ]; then
      # The upstream tarball, as a release would ship it but for debian/.
      tar -C "$tree" --exclude=./debian --transform "s,^\\.,kmitocet-$version," -cJf \
        "$scratch/$name/kmitocet_$version.orig.tar.xz" .
    else
      only=(-b)
    fi
    cd "$tree"
    SOURCE_DATE_EPOCH=$epoch DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
      dpkg-buildpackage -us -uc -Pnocheck "${only[@]}"
  ) </dev/null >"$scratch/$name.log" 2>&1 &
  pids+=($!)
done
for index in 0 1; do
  wait "${pids[$index]}" || fail "dpkg-buildpackage failed:"$'\n'"$(tail -n 40 "$scratch"/*.log)"
done

changes="$scratch/one/kmitocet_${debian_version}_${arch}.changes"
[ -f "$changes" ] || fail "no $changes"
for file in "kmitocet_${debian_version}.dsc" "kmitocet_${debian_version}_${arch}.deb"; do
  grep -q " $file\$" "$changes" || fail "$changes does not list $file"
done
lintian --fail-on error,warning --display-info "$changes" >"$scratch/lintian" 2>&1 ||
  fail "lintian on the .dsc, .changes and .deb:"$'\n'"$(cat "$scratch/lintian")"
grep '^[EWIP]: ' "$scratch/lintian" || true

# Every package the first build made, the debug symbols' too, is the
# second's byte for byte.
packages=0
for deb in "$scratch"/one/*.deb; do
  other="$scratch/second-copy/$(basename "$deb")"
  [ -f "$other" ] || fail "the binary-only build made no $(basename "$deb")"
  sha256sum "$deb" "$other"
  cmp "$deb" "$other" || fail "$(basename "$deb") differs between the two builds"
  packages=$((packages + 1))
done
[ "$packages" -ge 1 ] || fail "the build made no .deb"

# The autopkgtest's tests, in the source tree, with the unpacked package's
# program first on the PATH.
root="$scratch/root"
dpkg-deb -x "$scratch/one/kmitocet_${debian_version}_${arch}.deb" "$root"
tree="$scratch/one/kmitocet-$version"
mapfile -t tests < <(sed -n 's/^Tests: *//p' "$tree/debian/tests/control" | tr ' ,' '\n\n' | sed '/^$/d')
[ ${#tests[@]} -gt 0 ] || fail "debian/tests/control names no test"
for test in "${tests[@]}"; do
  mkdir "$scratch/tmp-$test"
  found=$(cd "$tree" && PATH="$root/usr/bin:$PATH" command -v kmitocet)
  [ "$found" = "$root/usr/bin/kmitocet" ] || fail "the tests would run $found"
  (cd "$tree" && PATH="$root/usr/bin:$PATH" AUTOPKGTEST_TMP="$scratch/tmp-$test" \
    "debian/tests/$test") </dev/null >"$scratch/test.log" 2>&1 ||
    fail "autopkgtest $test:"$'\n'"$(cat "$scratch/test.log")"
  echo "autopkgtest $test: pass"
done
