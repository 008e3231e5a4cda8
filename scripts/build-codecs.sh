#!/usr/bin/env bash
# Builds the CHD reader's codecs as static libraries for another system, from Debian's source
# packages of the very versions this machine's -dev packages have: zlib (inflate), liblzma
# (decoders), libFLAC (C library) and libzstd (decompression).
#
#   scripts/build-codecs.sh mingw|wasm DIR     prints the folder with include/ and lib/
#
# The sources come through apt-get source with a source list of DIR's own, made from the
# machine's Debian mirror (its apt configuration is left as it is). The libraries are kept in
# DIR/TARGET-KEY, KEY naming the source versions, and built again only when those change.
set -euo pipefail

target=${1:-}
dir=${2:-}
if [[ ! "$target" =~ ^(mingw|wasm)$ ]] || [ -z "$dir" ]; then
  echo "usage: scripts/build-codecs.sh mingw|wasm DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# The -dev package of each library and the source package it comes from.
dev_packages=(zlib1g-dev liblzma-dev libflac-dev libzstd-dev)
sources=()
for package in "${dev_packages[@]}"; do
  sources+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$package")")
done
key=$(printf '%s\n' "${sources[@]}" | sha256sum | cut -c1-12)
prefix="$dir/$target-$key"
if [ -f "$prefix/built" ]; then
  echo "$prefix"
  exit 0
fi

# ---- The sources: apt-get source through a source list of our own ------------------------
apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# deb-src lines for the mirror, suites and components of the machine's Debian sources.
awk '
  function flush() {
    if (uris != "" && types ~ /deb/) {
      n = split(uris, u, " "); m = split(suites, s, " ")
      for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
        printf "deb-src [signed-by=%s] %s %s %s\n", key, u[i], s[j], components
    }
    types = uris = suites = components = key = ""
  }
  /^[[:space:]]*$/ { flush(); next }
  /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
  /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
  /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
  /^Components:/ { sub(/^Components:[[:space:]]*/, ""); components = $0 }
  /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); key = $0 }
  END { flush() }
' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources.list"
apt_options=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=-
             -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -qq)
# As root, apt hands downloads to its own user, who cannot write into this folder.
if [ "$(id -u)" -eq 0 ]; then apt_options+=(-o APT::Sandbox::User=root); fi
src_dir="$dir/sources"
mkdir -p "$src_dir"
fetch_sources() {
  local missing=() source
  for source in "${sources[@]}"; do
    [ -f "$src_dir/${source//[=:]/_}.done" ] || missing+=("$source")
  done
  ((${#missing[@]})) || return 0
  apt-get "${apt_options[@]}" update
  for source in "${missing[@]}"; do
    local folder="$src_dir/${source//[=:]/_}"
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && apt-get "${apt_options[@]}" source "$source" >/dev/null)
    touch "$folder.done"
  done
}
fetch_sources
# The unpacked source tree of a source package (the one folder apt-get source made).
tree_of() {
  local source
  for source in "${sources[@]}"; do
    if [ "${source%%=*}" = "$1" ]; then
      find "$src_dir/${source//[=:]/_}" -mindepth 1 -maxdepth 1 -type d
      return
    fi
  done
}

# ---- The toolchain ------------------------------------------------------------------------
work="$dir/$target-work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
# The libraries' own build output (their warnings included) goes to a log, shown on a failure.
log="$dir/$target.log"
: >"$log"
trap 'echo "build-codecs: failed; the last lines of $log:" >&2; tail -n 30 "$log" >&2' ERR
jobs=${KRV_BUILD_JOBS:-$(nproc)}
cflags="-O2"
case "$target" in
  mingw)
    cc=x86_64-w64-mingw32-gcc-posix
    ar=x86_64-w64-mingw32-ar
    host=x86_64-w64-mingw32
    cmake_setup=(cmake -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/mingw-w64.cmake")
    configure=()
    ;;
  wasm)
    # em++ and emcc load their acorn module from Debian's node modules.
    export NODE_PATH=/usr/share/nodejs
    cc=emcc
    ar=emar
    host=wasm32-unknown-emscripten
    cmake_setup=(emcmake cmake)
    configure=(emconfigure)
    ;;
esac

# zlib: the six files that inflate needs.
zlib=$(tree_of zlib)
mkdir -p "$work/zlib"
for file in adler32 crc32 inffast inflate inftrees zutil; do
  "$cc" $cflags -I"$zlib" -c "$zlib/$file.c" -o "$work/zlib/$file.o" >>"$log" 2>&1
done
"$ar" rcs "$prefix/lib/libz.a" "$work"/zlib/*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

# liblzma: its decoders alone, no programs.
xz=$(tree_of xz-utils)
mkdir -p "$work/xz"
(cd "$work/xz" && "${configure[@]}" "$xz/configure" --host="$host" --prefix="$prefix" \
  --disable-shared --enable-static --disable-encoders --enable-decoders=lzma1,lzma2 \
  --disable-threads --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
  --disable-lzma-links --disable-scripts --disable-doc --disable-nls --disable-rpath \
  CC="$cc" CFLAGS="$cflags" >>"$log" 2>&1 &&
  make -s -j "$jobs" -C src/liblzma install >>"$log" 2>&1)

# libFLAC: the C library alone.
flac=$(tree_of flac)
"${cmake_setup[@]}" -S "$flac" -B "$work/flac" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DBUILD_DOCS=OFF -DWITH_OGG=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF \
  -DWITH_FORTIFY_SOURCE=OFF >>"$log" 2>&1
cmake --build "$work/flac" -j "$jobs" --target FLAC >>"$log" 2>&1
cmake --install "$work/flac" >>"$log" 2>&1

# libzstd: decompression alone.
zstd=$(tree_of libzstd)
cp -r "$zstd/lib" "$work/zstd"
make -s -j "$jobs" -C "$work/zstd" libzstd.a CC="$cc" AR="$ar" CFLAGS="$cflags" \
  ZSTD_LIB_COMPRESSION=0 ZSTD_LIB_DICTBUILDER=0 ZSTD_LIB_DEPRECATED=0 ZSTD_LEGACY_SUPPORT=0 \
  >>"$log" 2>&1
cp "$work/zstd/libzstd.a" "$prefix/lib/"
cp "$work/zstd/zstd.h" "$work/zstd/zstd_errors.h" "$prefix/include/"

rm -rf "$work"
printf '%s\n' "${sources[@]}" >"$prefix/built"
echo "$prefix"
