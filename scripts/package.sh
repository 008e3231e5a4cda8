#!/usr/bin/env bash
# Builds the Debian package of the program into build-package/ (or BUILD_DIR): a Release build
# of only what the package holds (no tests, no benchmarks), then CPack. Prints the package's path
# on the last line.
#
#   scripts/package.sh [BUILD_DIR]
#
# Installs the Debian packages the build needs first, those that are missing (apt-get, as root
# or through sudo); their list is in scripts/install-deps.sh.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"

# Its messages go to standard error: the last line of standard output is the package's path.
"$root/scripts/install-deps.sh" package >&2

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Debian's hardening flags (all of them), so that the package is built as Debian builds its own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRV_BUILD_TESTS=OFF \
  -DKRV_BUILD_BENCH=OFF -DKRV_BUILD_APP=ON "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/krv-randomizer_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

deb=("$build"/krv-randomizer_*.deb)
if [ ! -f "${deb[0]}" ]; then
  echo "package: CPack made no .deb in $build" >&2
  exit 1
fi
echo "${deb[0]}"
