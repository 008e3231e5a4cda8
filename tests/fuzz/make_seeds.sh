#!/usr/bin/env bash
# Makes the generated seeds of the fuzz targets from krv-sample's image, one folder per kind:
#
#   tests/fuzz/make_seeds.sh BIN_DIR OUT_DIR
#
# BIN_DIR holds krv-sample, krvrand and Resources/ of a finished build. Kinds:
#   image      the sample image
#   data_sets  the five exported data files with options and configuration bytes, in the
#              layout of fuzz_data_files.cpp
#   configs    the two shipped configuration files
#   pack       the pack built from assets/pack
#   pictures   the pictures of assets/pack
#   chd        small CHDs that chdman makes of the image's first sectors and an audio track,
#              with each codec, without compression and with one frame a hunk
set -euo pipefail

bin="$1"
out="$2"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
separator=$'\n--KRV-PART--\n'

rm -rf "$out"
mkdir -p "$out"/{image,data_sets,configs,pack,pictures,chd}

"$bin/krv-sample" "$out/image/sample.bin" >/dev/null
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$bin/krvrand" export --image "$out/image/sample.bin" --data "$data" >/dev/null

# Option bytes: a few different mixes (FuzzedDataProvider takes the choices from the end).
options=(
  '\x2a\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  '\x07\x00\x00\x00\x02\x02\x01\x01\x01\x01\x01\x01\x01\x10\x00\x00\x00\x01\x01'
  '\xff\xff\xff\xff\x03\x01\x00\x00\x02\x02\x02\x00\x00\x00'
)
chaos='\x01\x00\x78\x00\x80\x00\xa0\x00\xc8\x00\xc8\x00'
exceptions='\x00\xf0\xf1\xfc\xff\x7f'
for k in "${!options[@]}"; do
  {
    printf "${options[$k]}"
    for name in DATA4000 ENEMYSET MODELDT0 VEXLNGDT WAZADATA; do
      printf '%s' "$separator"
      cat "$data/$name.BIN"
    done
    printf '%s' "$separator"
    printf "$chaos"
    printf '%s' "$separator"
    printf "$exceptions"
  } >"$out/data_sets/set$k"
done

cp "$source_dir"/assets/config/*.config "$out/configs/"
cp "$bin/Resources/randomizer.dat" "$out/pack/"
cp "$source_dir"/assets/pack/*.png "$out/pictures/"

# A disc of 24 data sectors and 8 frames of audio (bytes of the image's end), a few KB as CHDs.
head -c $((24 * 2352)) "$out/image/sample.bin" >"$data/tiny.bin"
tail -c $((8 * 2352)) "$out/image/sample.bin" >>"$data/tiny.bin"
printf 'FILE "tiny.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:24\n    INDEX 01 00:00:26\n' >"$data/tiny.cue"
chd_options=("" "-c cdlz" "-c cdzl" "-c cdfl" "-c none" "-hs 2448")
for k in "${!chd_options[@]}"; do
  # shellcheck disable=SC2086
  chdman createcd -i "$data/tiny.cue" -o "$out/chd/tiny$k.chd" ${chd_options[$k]} >/dev/null 2>&1
done
