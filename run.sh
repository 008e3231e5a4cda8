#!/usr/bin/env bash
# Installs what is missing, builds, makes the sample image and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKRV_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc)"

bin=build-release/bin
demo=demo
mkdir -p "$demo"
"$bin/krv-sample" "$demo/korvane.bin"
"$bin/krvrand" info --image "$demo/korvane.bin"
"$bin/krvrand" export --image "$demo/korvane.bin" --data "$demo/DATAFILE"
