#!/usr/bin/env bash
# The CHD read by the core itself, on the sample padded to a real disc's size (KRV_PAD_MB, 700
# by default) made into a CHD with chdman's default codecs. Prints, from one run:
#   --ppf on the CHD against --ppf on the same disc as a .bin (the medians of 5 runs), and how
#   many bytes the CHD job read of the CHD (strace's reads of its file);
#   in place on the CHD (tracks written out by the reader, chdman createcd and verify) against
#   what chdman alone costs for the same work (extractcd, createcd, verify).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start chd
command -v chdman >/dev/null || { echo "chdman is not installed" >&2; exit 1; }
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }

padded_sample "$work/disc.bin" --cue
chdman createcd -i "$work/disc.cue" -o "$work/disc.chd" >/dev/null 2>&1
export_data "$work/disc.bin"
echo "disc: $(($(stat -c %s "$work/disc.bin") / 1048576)) MB, CHD: $(($(stat -c %s "$work/disc.chd") / 1048576)) MB"

ppf_ms() {  # image
  local runs=()
  for _ in 1 2 3 4 5; do
    runs+=("$(time_ms "$bin/krvrand" randomize --image "$1" --ppf "$work/out.ppf" --seed 7 \
      "${every_randomizer[@]}" --config-dir "$config_dir" --log /dev/null)")
  done
  median "${runs[@]}"
}
bin_ms=$(ppf_ms "$work/disc.bin")
chd_ms=$(ppf_ms "$work/disc.chd")
echo "--ppf on the .bin: $bin_ms ms; on the CHD: $chd_ms ms; ratio $(ratio "$chd_ms" "$bin_ms") (goal at most 5)"

# The bytes read from the CHD's own descriptors, as strace saw the reads.
strace -f -qq -e trace=openat,read,pread64 -e signal=none -o "$work/trace" \
  "$bin/krvrand" randomize --image "$work/disc.chd" --ppf "$work/out.ppf" --seed 7 \
  "${every_randomizer[@]}" --config-dir "$config_dir" --log /dev/null >/dev/null
read_bytes=$(awk -v chd="$work/disc.chd" '
  /openat\(/ && index($0, "\"" chd "\"") { split($0, r, "= "); fd[$1 " " r[2] + 0] = 1; next }
  /(pread64|read)\(/ { split($0, a, "("); split(a[2], b, ","); split($0, r, "= ");
    if (($1 " " b[1]) in fd && r[2] + 0 > 0) total += r[2] }
  END { print total + 0 }' "$work/trace")
echo "bytes read from the CHD by --ppf: $read_bytes ($(ratio "$read_bytes" 1048576) MB; goal at most 2)"

# In place, against chdman's own extract, create and verify of the same disc: wall time and the
# CPU time of every process (chdman's threads included), which a busy machine disturbs less.
timed() {  # label, command...: prints "LABEL: wall ms, CPU ms"
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1
  awk -v label="$label" '{printf "%s %d %d\n", label, $1 * 1000, ($2 + $3) * 1000}' "$work/time"
}
cp "$work/disc.chd" "$work/work.chd"
read -r _ in_place_ms in_place_cpu < <(timed krvrand "$bin/krvrand" randomize --image "$work/work.chd" \
  --data "$work/DATAFILE" --seed 7 "${every_randomizer[@]}" --config-dir "$config_dir" --log /dev/null)
read -r _ e_ms e_cpu < <(timed extract chdman extractcd -i "$work/disc.chd" -o "$work/x.cue" -ob "$work/x.bin")
read -r _ c_ms c_cpu < <(timed create chdman createcd -i "$work/x.cue" -o "$work/x.chd")
read -r _ v_ms v_cpu < <(timed verify chdman verify -i "$work/x.chd")
chdman_ms=$((e_ms + c_ms + v_ms)); chdman_cpu=$((e_cpu + c_cpu + v_cpu))
echo "in place on the CHD: $in_place_ms ms wall, $in_place_cpu ms CPU; chdman's extract, create and verify: $chdman_ms ms wall, $chdman_cpu ms CPU"
echo "ratio: $(ratio "$in_place_ms" "$chdman_ms") wall, $(ratio "$in_place_cpu" "$chdman_cpu") CPU (goal at most 0.8)"
