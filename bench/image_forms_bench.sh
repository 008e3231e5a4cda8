#!/usr/bin/env bash
# Randomize on the sample padded to a real disc's size, in the forms players hold:
#  1. as a CHD (krvrand: chdman info, extractcd, the job, createcd with the original's codecs,
#     verify, rename) against chdman alone doing extractcd + createcd (and + verify) of the same
#     CHD, in one run;
#  2. as a cue sheet and with 2448-byte sectors against the plain raw image, alternating.
#   bench/image_forms_bench.sh [ROUNDS]     (KRV_BIN=folder of krvrand, optional;
#                                            KRV_BENCH_CHD=0 leaves the CHD part out)
# chdman on 700 MB takes minutes: start it in the background and read the figures afterwards.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start forms
rounds=${1:-3}

padded_sample "$work/plain.bin"
padded_sample "$work/cue.bin" --cue
padded_sample "$work/sub.bin" --sector-size 2448
export_data "$work/plain.bin"
options=(--data "$work/DATAFILE" --log /dev/null --config-dir "$config_dir")

echo "Image forms, sample padded to ${pad_mb} MB ($bin)"

# 2. cue sheet and 2448-byte sectors against the plain image; a new seed each round.
plain_ms=() cue_ms=() sub_ms=()
for ((round = 1; round <= rounds; ++round)); do
  plain_ms+=("$(time_ms "$bin/krvrand" randomize --image "$work/plain.bin" --seed "$round" "${options[@]}")")
  cue_ms+=("$(time_ms "$bin/krvrand" randomize --image "$work/cue.cue" --seed "$round" "${options[@]}")")
  sub_ms+=("$(time_ms "$bin/krvrand" randomize --image "$work/sub.bin" --seed "$round" "${options[@]}")")
done
plain=$(median "${plain_ms[@]}")
cue=$(median "${cue_ms[@]}")
sub=$(median "${sub_ms[@]}")
echo "randomize, median of $rounds rounds:"
echo "  raw 2352 .bin:  ${plain} ms   runs: ${plain_ms[*]}"
echo "  cue sheet:      ${cue} ms   runs: ${cue_ms[*]}   ratio to raw: $(ratio "$cue" "$plain")"
echo "  raw 2448 .bin:  ${sub} ms   runs: ${sub_ms[*]}   ratio to raw: $(ratio "$sub" "$plain")"

if [[ "${KRV_BENCH_CHD:-1}" == 0 ]]; then
  exit 0
fi

# 1. CHD: one run each, chdman alone first, on copies of the same CHD.
chdman createcd -i "$work/cue.cue" -o "$work/disc.chd" >/dev/null 2>&1
rm -f "$work/plain.bin" "$work/cue.bin" "$work/sub.bin"
codecs=$(chdman info -i "$work/disc.chd" | awk -F': *' '/^Compression:/ {print $2}' |
  sed 's/ ([^)]*)//g; s/, /,/g')
hunk=$(chdman info -i "$work/disc.chd" | awk -F': *' '/^Hunk Size:/ {gsub(/[^0-9]/, "", $2); print $2}')
chd_alone() {
  chdman extractcd -i "$work/disc.chd" -o "$work/alone.cue" -ob "$work/alone.bin" -f >/dev/null 2>&1
  chdman createcd -i "$work/alone.cue" -o "$work/alone.chd" -c "$codecs" -hs "$hunk" -f >/dev/null 2>&1
}
alone=$(time_ms chd_alone)
verify=$(time_ms chdman verify -i "$work/alone.chd" 2>/dev/null)
rm -f "$work/alone.cue" "$work/alone.bin" "$work/alone.chd"
cp "$work/disc.chd" "$work/job.chd"
job=$(time_ms "$bin/krvrand" randomize --image "$work/job.chd" --seed 1 "${options[@]}")
echo "CHD ($(du -h --apparent-size "$work/disc.chd" | cut -f1), codecs $codecs, hunk $hunk):"
echo "  chdman extractcd + createcd alone:  ${alone} ms"
echo "  chdman verify of the new CHD:       ${verify} ms"
echo "  krvrand randomize on the CHD:       ${job} ms"
echo "  ratio krvrand / (extract + create):          $(ratio "$job" "$alone")"
echo "  ratio krvrand / (extract + create + verify): $(ratio "$job" $((alone + verify)))"
