#!/usr/bin/env bash
# Installs what is missing, builds, makes the sample image and runs the main job on it.
set -euo pipefail
cd "$(dirname "$0")"
# Only what the build below needs; ./test.sh installs what the tests need besides.
./scripts/install-deps.sh run

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKRV_BUILD_BENCH=OFF -DKRV_BUILD_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"

bin=build-release/bin
demo=demo
seed=20260101
mkdir -p "$demo/DATAFILE"

echo "== Sample image"
"$bin/krv-sample" "$demo/korvane.bin"
echo
echo "== krvrand info"
"$bin/krvrand" info --image "$demo/korvane.bin"
echo
echo "== krvrand export (untouched data files into $demo/DATAFILE)"
"$bin/krvrand" export --image "$demo/korvane.bin" --data "$demo/DATAFILE"
echo
echo "== krvrand randomize (default options, seed $seed)"
# Log and spoiler go into demo/ too, so that nothing outside it is written.
"$bin/krvrand" randomize --image "$demo/korvane.bin" --data "$demo/DATAFILE" --seed "$seed" \
  --log "$demo/krv_randomizer.log" --spoiler "$demo/spoiler.txt"
echo
echo "Randomized image:  $demo/korvane.bin"
echo "Option log:        $demo/krv_randomizer.log"
echo "Spoiler:           $demo/spoiler.txt ($(grep -c -- ' -> ' "$demo/spoiler.txt" || true) changed records)"
echo "The same seed and options always give the same image; try another with --seed."
echo
echo "To open the window: $bin/krv-randomizer"
echo "(choose $demo/korvane.bin as the image and $demo/DATAFILE as the DATAFILE folder)"
