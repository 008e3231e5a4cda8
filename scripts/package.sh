#!/usr/bin/env bash
# Builds the Debian package of the program into build-package/ (or BUILD_DIR): a Release build
# of only what the package holds (no tests, no benchmarks), then CPack. Given the build folder
# of ./test.sh, it reuses what that build compiled (same configuration). Prints the package's path
# on the last line.
#
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"

"$root/scripts/configure-release.sh" "$build" -DKRV_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/krv-randomizer_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

deb=("$build"/krv-randomizer_*.deb)
if [ ! -f "${deb[0]}" ]; then
  echo "package: CPack made no .deb in $build" >&2
  exit 1
fi
echo "${deb[0]}"
