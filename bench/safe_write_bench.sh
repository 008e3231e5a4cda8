#!/usr/bin/env bash
# What the safe write costs: `krvrand randomize` (lock, undo journal, syncs, the image written in
# place) against `krvrand test` with the same options and seed (the same work, results into
# DATAFILE_test, the image untouched), on the sample padded to a real disc's size, alternating
# the two in one run. Prints both times and their ratio (goal: at most 2).
#   bench/safe_write_bench.sh [ROUNDS]       (KRV_BIN=folder of krvrand, optional)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start safe-write
rounds=${1:-5}

padded_sample "$work/disc.bin"
export_data "$work/disc.bin"

options=("${every_randomizer[@]}" --log "$work/krv_randomizer.log" --config-dir "$config_dir")
# The same seed for both jobs of a round, a new one each round so that every randomize really
# rewrites its sectors.
randomize() { "$bin/krvrand" randomize --image "$work/disc.bin" --data "$work/DATAFILE" --seed "$1" "${options[@]}"; }
test_job() { "$bin/krvrand" test --data "$work/DATAFILE" --seed "$1" "${options[@]}"; }

r_ms=()
t_ms=()
for ((round = 1; round <= rounds; ++round)); do
  r_ms+=("$(time_ms randomize "$round")")
  t_ms+=("$(time_ms test_job "$round")")
done
r=$(median "${r_ms[@]}")
t=$(median "${t_ms[@]}")

echo "randomize vs test, same options and seed, alternating, median of $rounds rounds ($bin)"
echo "image: ${pad_mb} MB padded sample ($(du -h --apparent-size "$work/disc.bin" | cut -f1))"
echo "randomize (lock, journal, syncs): ${r} ms   runs: ${r_ms[*]}"
echo "test (no image written):          ${t} ms   runs: ${t_ms[*]}"
echo "ratio randomize / test: $(ratio "$r" "$t")   (goal: at most 2)"
