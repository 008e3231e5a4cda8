#!/usr/bin/env bash
# Builds the web page from the core with Debian's Emscripten into build-web/site/: the page, its
# script and style, the worker, the service worker and krv-core.js with krv-core.wasm. Only
# the core's sources go in (no Qt, libzip or libcue), with the CHD reader's codecs that
# scripts/build-codecs.sh builds; objects are kept in build-web/obj and rebuilt when their
# source or a header they include changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# em++ loads its acorn module from Debian's node modules.
export NODE_PATH=/usr/share/nodejs
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
out=build-web
obj="$out/obj"
site="$out/site"
mkdir -p "$obj" "$site"

version=$(sed -n 's/^project(krv_randomizer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Exceptions carry the user's messages: never the default -fignore-exceptions.
cxxflags=(-std=c++20 -O2 -fwasm-exceptions -Wall -Wextra -Werror -Isrc
          "-DKRV_VERSION=\"$version\"")
compiler=(em++)
command -v ccache >/dev/null && compiler=(ccache em++)

# The core's layers that run in a browser, and the page's bindings. Emscripten's C library is a
# POSIX one, so the platform's POSIX units serve: nothing the page calls starts a process or
# locks a file (a CHD is refused before that), and what is linked but never called stays unused.
folders=(src/files src/formats src/image src/randomizers src/jobs src/platform src/platform/posix)
web_folder=src/web
# Boost's headers alone (Boost.CRC), not the rest of /usr/include, which is the build machine's.
mkdir -p "$out/include"
ln -sfn /usr/include/boost "$out/include/boost"
cxxflags+=(-isystem "$out/include")
# The CHD reader's codecs, built once from Debian's sources and kept in the build folder.
codecs=$(./scripts/build-codecs.sh wasm "$out/codecs")
cxxflags+=(-isystem "$codecs/include")
codec_libraries=("$codecs/lib/libFLAC.a" "$codecs/lib/liblzma.a" "$codecs/lib/libzstd.a"
                 "$codecs/lib/libz.a")

# An object is rebuilt when it is older than its source or any file its .d lists.
stale() {
    local object=$1 source=$2
    [ -f "$object" ] && [ -f "$object.d" ] || return 0
    [ "$source" -nt "$object" ] && return 0
    local dep
    for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$object.d"); do
        [ "$dep" -nt "$object" ] && return 0
    done
    return 1
}

compile() {
    nice "${compiler[@]}" "${cxxflags[@]}" -MMD -MF "$2.d" -c "$1" -o "$2"
}

# Most of the time goes into the headers, so each folder is compiled as one translation unit,
# as CMake's unity build does for the other builds. A folder's unit is written again only when
# its list of files changes, so that it stays up to date.
unit_of() {
    local folder=$1 unit text
    unit="$obj/$(echo "$folder" | tr / _)_unity.cpp"
    text=$(printf '#include "%s"\n' "$PWD/$folder"/*.cpp)
    if [ ! -f "$unit" ] || [ "$(<"$unit")" != "$text" ]; then
        printf '%s\n' "$text" >"$unit"
    fi
    echo "$unit"
}
core_units=()
for folder in "${folders[@]}"; do
    core_units+=("$(unit_of "$folder")")
done
web_unit=$(unit_of "$web_folder")

failed=0
for unit in "${core_units[@]}" "$web_unit"; do
    stale "${unit%.cpp}.o" "$unit" || continue
    while [ "$(jobs -rp | wc -l)" -ge "${KRV_WEB_JOBS:-2}" ]; do
        wait -n || failed=1
    done
    compile "$unit" "${unit%.cpp}.o" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do
    wait -n || failed=1
done
[ "$failed" -eq 0 ] || { echo "build-web: compiling failed" >&2; exit 1; }
core_objects=("${core_units[@]/%.cpp/.o}")

# The core as a module for the worker (importScripts) and for node (require). Memory is capped:
# the worker holds the data files and a block cache, never the image.
exports=_krv_free,_krv_option_rows,_krv_parse_seed,_krv_settings_code,_krv_read_settings_code
exports+=,_krv_randomize
rm -f "$obj/core.a"
emar rcs "$obj/core.a" "${core_objects[@]}"
nice em++ "${cxxflags[@]}" -o "$site/krv-core.js" "${web_unit%.cpp}.o" "$obj/core.a" \
    "${codec_libraries[@]}" \
    -sMODULARIZE=1 -sEXPORT_NAME=createKrvCore -sENVIRONMENT=worker,node \
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sMAXIMUM_MEMORY=96MB \
    -sEXPORTED_FUNCTIONS="$exports" -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,WORKERFS \
    -lworkerfs.js --embed-file assets/config@/config

# The page's static files, and the layout's texts for its labels (as a script: the page fetches
# nothing).
cp web/index.html web/style.css web/page.js web/worker.js web/new-image.js "$site/"
python3 scripts/layout-texts.py assets/pack/randomizer.txt > "$site/layout-texts.js"
# The service worker keeps every file of this build under a name that changes with them.
files=(index.html style.css page.js worker.js new-image.js layout-texts.js krv-core.js
       krv-core.wasm)
site_version=$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)
file_list="\"./\"$(printf ', \"%s\"' "${files[@]}")"
sed -e "s/@SITE_VERSION@/$site_version/" -e "s|@SITE_FILES@|$file_list|" \
    web/service-worker.js > "$site/service-worker.js"
echo "build-web: $site"
