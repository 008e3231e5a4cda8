#!/usr/bin/env bash
# Builds the web page from the core with Debian's Emscripten into build-web/site/: the page, its
# script and style, the worker, the service worker, the hosts' _headers and krv-core.js (its
# wasm inside). The build is the project's CMake configuration under emcmake (build-web/cmake):
# only the core's libraries and src/web go in, each a unity unit, rebuilt when a source or
# header changes, with the CHD reader's codecs that scripts/build-codecs.sh builds once from
# Debian's sources.
set -euo pipefail
cd "$(dirname "$0")/.."

# em++ loads its acorn module from Debian's node modules.
export NODE_PATH=/usr/share/nodejs
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
build=build-web/cmake
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

codecs=$(./scripts/build-codecs.sh wasm "$PWD/build-web/codecs")
if [ ! -f "$build/CMakeCache.txt" ]; then
    emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
        -DCMAKE_UNITY_BUILD=ON -DKRV_SITE_DIR="$PWD/build-web/site" \
        -DKRV_CODECS_PREFIX="$codecs" "${launcher[@]}" >/dev/null
fi
nice cmake --build "$build" -j "${KRV_WEB_JOBS:-$(nproc)}"
echo "build-web: build-web/site"
