#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#
#   scripts/install-deps.sh            everything: builds, tests, fuzzing, Windows and web
#   scripts/install-deps.sh package    only what scripts/package.sh needs to build the package
set -euo pipefail

# The Release build of the programs and its Debian package (dpkg-dev: build flags, CPack's
# dependency lookup).
package_build=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-tools-dev libqt6uitools6 libqt6opengl6-dev
  libzip-dev libstb-dev zlib1g-dev libcue-dev
  liblzma-dev libflac-dev libzstd-dev
  dpkg-dev
)

if [ "${1:-}" = package ]; then
  packages=("${package_build[@]}")
else
  packages=(
    "${package_build[@]}"
    clang-format qt6-qpa-plugins
    libgtest-dev libbenchmark-dev
    mame-tools strace
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream lintian groff-base
    zip xz-utils bzip2 bsdutils
    ccache
    libboost-dev
    g++-mingw-w64-x86-64-posix wine64 wine
    emscripten chromium python3
    # The window under every installed style and platform theme, and its screen-reader check
    # (AT-SPI through pyatspi on a private session bus, the window on a virtual X display).
    adwaita-qt6 qt6-gtk-platformtheme at-spi2-core python3-pyatspi dbus-x11 xvfb xauth
  )
  # Node.js and npm (web tests) come with the machine, often from another source than Debian's,
  # whose npm package would clash with it: Debian's only where there is none.
  if ! command -v npm >/dev/null; then packages+=(nodejs npm); fi
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  # Other builds on the machine may hold apt's lock: wait for it rather than fail.
  lock_wait=(-o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}"
fi
