#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. When another apt or
# dpkg holds the package manager's lock, it waits for it (up to 10 minutes) instead of failing.
#
#   scripts/install-deps.sh            everything: builds, tests, fuzzing, Windows and web
#   scripts/install-deps.sh run        only what ./run.sh needs: the programs' Release build
#   scripts/install-deps.sh package    only what scripts/package.sh needs to build the package
set -euo pipefail

# The Release build of the programs, the window included (./run.sh).
programs_build=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-tools-dev libqt6uitools6 libqt6opengl6-dev
  libzip-dev libstb-dev zlib1g-dev libboost-dev
  liblzma-dev libflac-dev libzstd-dev
)
# The Debian package: the same build and dpkg-dev (build flags, CPack's dependency lookup).
package_build=("${programs_build[@]}" dpkg-dev)

case "${1:-}" in
  run) packages=("${programs_build[@]}") ;;
  package) packages=("${package_build[@]}") ;;
  "")
    packages=(
      "${package_build[@]}"
      libcue-dev clang-format qt6-qpa-plugins
      libgtest-dev libbenchmark-dev
      mame-tools strace
      clang-14 libclang-rt-14-dev
      desktop-file-utils appstream lintian groff-base
      zip xz-utils bzip2 bsdutils
      ccache
      g++-mingw-w64-x86-64-posix wine64 wine
      emscripten chromium python3
      # The window under every installed style and platform theme, and its screen-reader check
      # (AT-SPI through pyatspi on a private session bus, the window on a virtual X display).
      adwaita-qt6 qt6-gtk-platformtheme at-spi2-core python3-pyatspi dbus-x11 xvfb xauth
    )
    # Node.js and npm (web tests) come with the machine, often from another source than
    # Debian's, whose npm package would clash with it: Debian's only where there is none.
    if ! command -v npm >/dev/null; then packages+=(nodejs npm); fi
    ;;
  *)
    echo "usage: scripts/install-deps.sh [run | package]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
((${#missing[@]})) || exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
lock_wait_seconds=600

# apt-get with the wait for the dpkg lock that apt itself offers. The locks of the package lists
# and of the download folder it does not wait for: while another apt-get holds one of those, the
# call is made again, until the same 10 minutes have gone.
apt_get() {
  local deadline=$((SECONDS + lock_wait_seconds)) log status
  log=$(mktemp)
  while :; do
    status=0
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@" 2>&1 | tee "$log" || status=$?
    if ((status == 0)) || ! grep -q -e "Could not get lock" -e "Unable to lock" "$log" ||
      ((SECONDS >= deadline)); then
      rm -f "$log"
      return "$status"
    fi
    echo "install-deps: another package manager holds its lock; waiting for it"
    sleep 5
  done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
