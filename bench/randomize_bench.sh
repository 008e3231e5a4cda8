#!/usr/bin/env bash
# A whole `krvrand randomize` on the sample image (A) and on the sample padded to a real disc's
# size (B), alternating A and B in one run. Prints times, their ratio and peak memory.
#   bench/randomize_bench.sh [ROUNDS]       (KRV_BIN=folder of krvrand, optional)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start randomize
rounds=${1:-5}

"$bin/krv-sample" "$work/A.bin" >/dev/null
padded_sample "$work/B.bin"
export_data "$work/A.bin"

# Every option on. A new seed each round, so that every run really rewrites its sectors.
options=("${every_randomizer[@]}" --log "$work/krv_randomizer.log" --config-dir "$config_dir")
# The command line of one run: image A or B, seed.
command_for() {
  command=("$bin/krvrand" randomize --image "$work/$1.bin" --data "$work/DATAFILE" --seed "$2"
    "${options[@]}")
}
run() {
  command_for "$@"
  "${command[@]}"
}

a_ms=()
b_ms=()
for ((round = 1; round <= rounds; ++round)); do
  a_ms+=("$(time_ms run A "$round")")
  b_ms+=("$(time_ms run B "$round")")
done
a=$(median "${a_ms[@]}")
b=$(median "${b_ms[@]}")

echo "krvrand randomize (all options), A/B alternating, median of $rounds rounds ($bin)"
echo "A sample image ($(du -h --apparent-size "$work/A.bin" | cut -f1)):  ${a} ms   runs: ${a_ms[*]}"
echo "B padded to ${pad_mb} MB ($(du -h --apparent-size "$work/B.bin" | cut -f1)): ${b} ms   runs: ${b_ms[*]}"
echo "ratio B / A: $(ratio "$b" "$a")"
command_for A 999
echo "peak RSS A: $(peak_rss_kib "${command[@]}") KiB"
command_for B 999
echo "peak RSS B: $(peak_rss_kib "${command[@]}") KiB"
