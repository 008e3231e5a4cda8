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

# One Release configuration (Debian's hardening flags, unity mode, ccache where installed) for the
# tests and the package: the package at the end is made from what was tested, with no second
# compile.
./scripts/configure-release.sh build -DKRV_BUILD_TESTS=ON
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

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
# included; the benchmarks are left out there.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
command -v ccache >/dev/null || launcher=()
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKRV_SANITIZE=ON -DKRV_BUILD_APP=ON \
  -DKRV_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

# The Debian package, from the tested build (same configuration, so nothing is compiled again),
# unpacked into a temporary root and checked there; nothing is installed on the machine.
./scripts/package.sh build
./tests/package/check_package.sh build

# Every fuzz target for a short while, so that a parser that newly crashes is caught.
./scripts/fuzz.sh 15
