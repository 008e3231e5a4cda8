#!/usr/bin/env bash
# Builds the Debian package of the program into build-package/ (or BUILD_DIR): a Release build
# of only what the package holds (no tests, no benchmarks), then CPack. Given the build folder
# of ./test.sh, it reuses what that build compiled (same configuration). Prints the package's path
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
