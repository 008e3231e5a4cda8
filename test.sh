#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)

# Every C++ file as clang-format writes it (the repository's .clang-format).
find src tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

# Every call into the operating system lives in src/platform: no other file of the programs
# includes the system's own headers.
system_headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|poll|signal|io|windows|shellapi)\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/[^>]*|csignal)>'
if grep -rnE "$system_headers" src tools --include='*.cpp' --include='*.h' | grep -v '^src/platform/'; then
  echo "System headers outside src/platform (above): put the call behind a platform function."
  exit 1
fi

# One Release configuration (Debian's hardening flags, unity mode, ccache where installed) for the
# tests and the package: the package at the end is made from what was tested, with no second
# compile.
./scripts/configure-release.sh build -DKRV_BUILD_TESTS=ON
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

# krvrand.exe and krv-sample.exe for 64-bit Windows (MinGW-w64, Release, only those two), run
# under Wine case by case against the build above.
./scripts/build-windows.sh build-windows
./tests/windows/wine_e2e.sh build/bin build-windows/bin

# File permissions stop no one running as root, so the read-only and unreadable cases skip
# themselves there; run them once more as an unprivileged user so that they are still checked.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  bin="$PWD/build/bin"
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if "${as_nobody[@]}" test -x "$bin/test_e2e"; then
    for suite in test_image test_e2e; do
      (cd /tmp && "${as_nobody[@]}" "$bin/$suite" --gtest_brief=1 \
        --gtest_filter='*unreadable*:*read_only*:*unwritable*')
    done
  else
    echo "Permission cases not run again: the build is not reachable for an unprivileged user."
  fi
fi

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, the window's
# included; the benchmarks are left out there. Line tables (-g1) are all a sanitizer report needs.
# The two exhaustive settings-code tests (every code, every one-character change) run in full
# above: under the sanitizers they would repeat the same code paths for minutes and find nothing
# that one pass through them does not.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
command -v ccache >/dev/null || launcher=()
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKRV_SANITIZE=ON \
  -DKRV_BUILD_APP=ON -DKRV_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
exhaustive='Settings_code_text.every_single_character_change_is_refused|Option_code.every_combination_round_trips'
(cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -E "$exhaustive")

# The Debian package, from the tested build (same configuration, so nothing is compiled again),
# unpacked into a temporary root and checked there; nothing is installed on the machine.
./scripts/package.sh build
./tests/package/check_package.sh build

# The web page: built by Emscripten, then its tests (the core in node, the page in Debian's
# chromium); npm ci installs the pinned playwright-core and axe-core.
./scripts/build-web.sh
(cd tests/web && npm ci --no-audit --no-fund >/dev/null)
node --test tests/web/

# Every fuzz target for a short while, so that a parser that newly crashes is caught.
./scripts/fuzz.sh 15
