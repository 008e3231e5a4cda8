#!/usr/bin/env bash
# Configures a Release build as Debian builds its packages (all hardening flags), in unity mode
# (most of the compile time goes into headers), through ccache where it is installed. The
# package and the test suite share this configuration, so ./test.sh packages what it tested
# without compiling it again.
#
#   scripts/configure-release.sh BUILD_DIR [CMAKE_ARGUMENT...]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
shift

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
# Without -g: the package strips its programs, so debug information would only cost compile time.
cxxflags="$(dpkg-buildflags --get CXXFLAGS | sed -E 's/(^| )-g( |$)/ /')"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# Debian's -O2 alone, as Debian's own builds use it: CMake's Release would add -O3.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_UNITY_BUILD=ON \
  -DKRV_BUILD_BENCH=OFF -DKRV_BUILD_APP=ON "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
