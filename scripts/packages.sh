# shellcheck shell=bash
# Sourced by the scripts that need Debian packages. ensure_packages installs
# those of its arguments that are missing, with apt-get when run as root,
# saying which, and otherwise names them and fails. A package named for
# another architecture (libmpfr-dev:arm64) has dpkg take that architecture
# first.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing: ${missing[*]} (install them with apt-get as root)" >&2
    return 1
  fi
  for package in "${missing[@]}"; do
    case $package in
      *:*)
        dpkg --print-foreign-architectures | grep -qx "${package#*:}" || {
          echo "adding the foreign architecture ${package#*:} to dpkg" >&2
          dpkg --add-architecture "${package#*:}"
        }
        ;;
    esac
  done
  echo "installing Debian packages: ${missing[*]}" >&2
  # Another apt-get at work (an install test, the machine's own updates) is
  # waited for rather than taken as a failure.
  local wait=(-o DPkg::Lock::Timeout=300)
  apt-get "${wait[@]}" update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y -qq "${missing[@]}" >/dev/null
}
