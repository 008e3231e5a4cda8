#!/usr/bin/env bash
# The outputs that keep the clean image, on the sample padded to a real disc's size, side by
# side in one run:
#  1. --ppf on the raw image against the in-place job on a copy of it;
#  2. --output on the raw image against `cp` of the image;
#  3. --ppf on a CHD (extraction only) against the in-place job on a copy of the CHD.
#   bench/outputs_bench.sh [ROUNDS]     (KRV_BIN=folder of krvrand, optional;
#                                        KRV_BENCH_CHD=0 leaves the CHD part out)
# Goals: (1) at most 1.2, (2) at most 1.3, (3) at most 0.4.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start outputs
rounds=${1:-3}

padded_sample "$work/clean.bin"
export_data "$work/clean.bin"
options=(--data "$work/DATAFILE" --log /dev/null --config-dir "$config_dir")

echo "Outputs, sample padded to ${pad_mb} MB ($bin, $(df -T "$work" | awk 'NR == 2 {print $2}'))"

# Each round: a fresh copy for the in-place job (not timed), then the four timed runs.
in_place_ms=() ppf_ms=() output_ms=() cp_ms=()
for ((round = 1; round <= rounds; ++round)); do
  cp "$work/clean.bin" "$work/in-place.bin"
  sync
  in_place_ms+=("$(time_ms "$bin/krvrand" randomize --image "$work/in-place.bin" --seed "$round" "${options[@]}")")
  ppf_ms+=("$(time_ms "$bin/krvrand" randomize --image "$work/clean.bin" --seed "$round" "${options[@]}" --ppf "$work/clean.ppf")")
  rm -f "$work/in-place.bin"
  output_ms+=("$(time_ms "$bin/krvrand" randomize --image "$work/clean.bin" --seed "$round" "${options[@]}" --output "$work/new.bin" --force)")
  rm -f "$work/new.bin"
  sync
  cp_ms+=("$(time_ms sh -c "cp '$work/clean.bin' '$work/copy.bin' && sync '$work/copy.bin'")")
  rm -f "$work/copy.bin"
done
in_place=$(median "${in_place_ms[@]}")
ppf=$(median "${ppf_ms[@]}")
output=$(median "${output_ms[@]}")
copy=$(median "${cp_ms[@]}")
echo "median of $rounds rounds (ms):"
echo "  in place, raw:          ${in_place}   runs: ${in_place_ms[*]}"
echo "  --ppf, raw:             ${ppf}   runs: ${ppf_ms[*]}   ratio to in place: $(ratio "$ppf" "$in_place") (goal <= 1.2)"
echo "  cp + sync of the image: ${copy}   runs: ${cp_ms[*]}"
echo "  --output, raw:          ${output}   runs: ${output_ms[*]}   ratio to cp: $(ratio "$output" "$copy") (goal <= 1.3)"

if [[ "${KRV_BENCH_CHD:-1}" == 0 ]]; then
  exit 0
fi

# CHD: one run each (chdman on 700 MB takes minutes).
padded_sample "$work/cue.bin" --cue
chdman createcd -i "$work/cue.cue" -o "$work/disc.chd" >/dev/null 2>&1
rm -f "$work/clean.bin" "$work/cue.bin" "$work/cue.cue"
cp "$work/disc.chd" "$work/in-place.chd"
chd_in_place=$(time_ms "$bin/krvrand" randomize --image "$work/in-place.chd" --seed 1 "${options[@]}")
rm -f "$work/in-place.chd"
chd_ppf=$(time_ms "$bin/krvrand" randomize --image "$work/disc.chd" --seed 1 "${options[@]}" --ppf "$work/disc.ppf")
echo "CHD ($(du -h --apparent-size "$work/disc.chd" | cut -f1)), one run each (ms):"
echo "  in place:  ${chd_in_place}"
echo "  --ppf:     ${chd_ppf}   ratio to in place: $(ratio "$chd_ppf" "$chd_in_place") (goal <= 0.4)"
