#!/usr/bin/env bash
# Cross-builds krvrand.exe and krv-sample.exe for 64-bit Windows with MinGW-w64 (posix threads,
# static), in Release, into BUILD_DIR/bin (default build-windows/bin) with Resources/ beside
# them. Nothing else is built there: no tests, no window, no pack.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}

launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
command -v ccache >/dev/null || launcher=()

# The CHD reader's codecs, built once from Debian's sources and kept in the build folder.
codecs=$(./scripts/build-codecs.sh mingw "$build_dir/codecs")

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON -DKRV_CODECS_PREFIX="$codecs" \
  "${launcher[@]}" >/dev/null
cmake --build "$build_dir" -j "${KRV_BUILD_JOBS:-$(nproc)}" --target krvrand krv-sample
echo "Built $build_dir/bin/krvrand.exe and $build_dir/bin/krv-sample.exe"
