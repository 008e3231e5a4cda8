#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer. At the end it prints the CPU time
# (user + system) that each step took, the figure the test suite's time goal is measured in.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)

# CPU time, in clock ticks, of every process this script has waited for (children's user and
# system time in /proc, fields 16 and 17; the name before them is in parentheses).
waited_cpu_ticks() {
  local stat fields
  stat=$(<"/proc/$$/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[13] + fields[14]))
}
tick_rate=$(getconf CLK_TCK)
step_times=()
# step LABEL COMMAND...: runs the command and notes its CPU time under LABEL.
step() {
  local label=$1 before after
  shift
  before=$(waited_cpu_ticks)
  "$@"
  after=$(waited_cpu_ticks)
  step_times+=("$label $((after - before))")
}
print_step_times() {
  echo "CPU minutes (user + system) by step:"
  printf '%s\n' "${step_times[@]}" | awk -v per_minute="$((tick_rate * 60))" '
    { ticks = $NF; total += ticks; sub(/ [0-9]+$/, "")
      printf "  %6.2f  %s\n", ticks / per_minute, $0 }
    END { printf "  %6.2f  in all\n", total / per_minute }'
}

# Every C++ file as clang-format writes it (the repository's .clang-format).
check_format() {
  find src tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
}

# Every call into the operating system lives in src/platform: no other file of the programs
# includes the system's own headers.
check_system_headers() {
  local system_headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|fcntl|poll|signal|io|windows|shellapi)\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys/[^>]*|csignal)>'
  if grep -rnE "$system_headers" src tools --include='*.cpp' --include='*.h' | grep -v '^src/platform/'; then
    echo "System headers outside src/platform (above): put the call behind a platform function."
    return 1
  fi
}

check_sources() {
  check_format
  check_system_headers
}

# One Release configuration (Debian's hardening flags, unity mode, ccache where installed) for
# the tests and the package: the package at the end is made from what was tested, with no second
# compile. The tests' own code, which the package leaves out, is compiled with -O1: a quarter
# less compile time, and they spend their time in the core.
build_release() {
  ./scripts/configure-release.sh build -DKRV_BUILD_TESTS=ON -DKRV_TEST_COMPILE_OPTIONS=-O1
  cmake --build build -j "$jobs"
}
test_release() {
  (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
}

# File permissions stop no one running as root, so the read-only and unreadable cases skip
# themselves there; run them once more as an unprivileged user so that they are still checked.
test_permissions_as_nobody() {
  [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null || return 0
  local bin="$PWD/build/bin" suite
  local as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if ! "${as_nobody[@]}" test -x "$bin/test_e2e"; then
    echo "Permission cases not run again: the build is not reachable for an unprivileged user."
    return 0
  fi
  for suite in test_image test_e2e; do
    (cd /tmp && "${as_nobody[@]}" "$bin/$suite" --gtest_brief=1 \
      --gtest_filter='*unreadable*:*read_only*:*unwritable*')
  done
}

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, the window's
# included; the benchmarks are left out there. Clang compiles it in well under GCC's time. The
# core, the tools and the test helpers get -O1, as the tests spend their time there; the tests'
# own code and the window none, which compiles fastest. Line tables (-g1) are all a sanitizer
# report needs.
build_sanitized() {
  local launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  command -v ccache >/dev/null || launcher=()
  cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKRV_CORE_COMPILE_OPTIONS=-O1 -DKRV_SANITIZE=ON \
    -DKRV_BUILD_APP=ON -DKRV_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON "${launcher[@]}" >/dev/null
  cmake --build build-asan -j "$jobs"
}
# The two exhaustive settings-code tests (every code, every one-character change) run in full
# above: under the sanitizers they would repeat the same code paths for minutes and find nothing
# that one pass through them does not.
test_sanitized() {
  local exhaustive='Settings_code_text.every_single_character_change_is_refused|Option_code.every_combination_round_trips'
  (cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -E "$exhaustive")
}

# The Debian package, from the tested build (same configuration, so nothing is compiled again),
# unpacked into a temporary root and checked there; nothing is installed on the machine.
check_package() {
  ./scripts/package.sh build
  ./tests/package/check_package.sh build
}

# The web page's tests: the core in node, the page in Debian's chromium; npm ci installs the
# pinned playwright-core and axe-core.
test_web() {
  (cd tests/web && npm ci --no-audit --no-fund >/dev/null)
  node --test tests/web/
}

step "install what is missing" ./scripts/install-deps.sh
step "format and system-header checks" check_sources
step "Release build" build_release
step "its tests" test_release
# krvrand.exe and krv-sample.exe for 64-bit Windows (MinGW-w64, Release, only those two), run
# under Wine case by case against the build above.
step "Windows build" ./scripts/build-windows.sh build-windows
step "its tests under Wine" ./tests/windows/wine_e2e.sh build/bin build-windows/bin
step "permission cases as nobody" test_permissions_as_nobody
step "sanitizer build" build_sanitized
step "its tests" test_sanitized
# Every fuzz target for a short while, so that a parser that newly crashes is caught.
step "fuzz build and runs" ./scripts/fuzz.sh 15
step "package and its checks" check_package
step "web build" ./scripts/build-web.sh
step "its tests" test_web
print_step_times
