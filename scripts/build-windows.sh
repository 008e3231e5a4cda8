#!/usr/bin/env bash
# Cross-builds krvrand.exe and krv-sample.exe for 64-bit Windows with MinGW-w64 (posix threads,
# static), in Release, into BUILD_DIR/bin (default build-windows/bin) with Resources/ beside
# them. Nothing else is built there: no tests, no window, no pack. Then it makes the download,
# BUILD_DIR/krv-randomizer-VERSION-windows-x64.zip: krvrand.exe, Resources\, the web page as
# one file (scripts/build-web.sh builds it) and README-Windows.txt.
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

./scripts/build-web.sh >/dev/null
version=$(sed -n 's/^project(krv_randomizer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
sed "s/@VERSION@/$version/" assets/windows/README-Windows.txt >"$build_dir/README-Windows.txt"
zip="$build_dir/krv-randomizer-$version-windows-x64.zip"
contents=(
  "krvrand.exe=$build_dir/bin/krvrand.exe"
  "Resources/chaos_model.config=$build_dir/bin/Resources/chaos_model.config"
  "Resources/exception_skill.config=$build_dir/bin/Resources/exception_skill.config"
  "KRV Randomizer.html=build-web/KRV Randomizer.html"
  "README-Windows.txt=$build_dir/README-Windows.txt"
)
python3 scripts/windows-zip.py "$zip" "${contents[@]}"
# The zip holds exactly those files, the read-me with CR LF line ends only.
python3 - "$zip" "${contents[@]%%=*}" <<'CHECK'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
assert sorted(archive.namelist()) == sorted(sys.argv[2:]), archive.namelist()
text = archive.read("README-Windows.txt")
assert text.count(b"\n") == text.count(b"\r\n") > 0, "README-Windows.txt needs CR LF line ends"
CHECK
echo "Made $zip"
