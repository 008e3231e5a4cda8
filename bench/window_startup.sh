#!/usr/bin/env bash
# Start-up time of krv-randomizer to its first painted frame, and the CPU it uses while idle.
# Runs offscreen, so it needs no display.
#   bench/window_startup.sh [BIN_DIR]     (default build-release/bin; RUNS=N, IDLE_SECONDS=S)
set -euo pipefail

bin_dir=${1:-build-release/bin}
program="$bin_dir/krv-randomizer"
runs=${RUNS:-7}
idle_seconds=${IDLE_SECONDS:-5}
export QT_QPA_PLATFORM=offscreen

if [[ ! -x "$program" ]]; then
    echo "No executable at $program" >&2
    exit 2
fi

# The program prints the wall clock of its first frame and quits (KRV_FIRST_FRAME_EXIT).
# "-b" fixes the layout, so every run shows the same one.
samples=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    frame=$(KRV_FIRST_FRAME_EXIT=1 "$program" -b 2>/dev/null | sed -n 's/^first-frame-epoch-ns //p')
    if [[ -z "$frame" ]]; then
        echo "Run $i showed no frame" >&2
        exit 1
    fi
    samples+=($(((frame - start) / 1000)))
done
sorted=($(printf '%s\n' "${samples[@]}" | sort -n))
median_us=${sorted[$((runs / 2))]}
printf 'first frame: median %d.%03d ms over %d runs (min %d.%03d, max %d.%03d)\n' \
    $((median_us / 1000)) $((median_us % 1000)) "$runs" \
    $((sorted[0] / 1000)) $((sorted[0] % 1000)) \
    $((sorted[runs - 1] / 1000)) $((sorted[runs - 1] % 1000))

# Idle: user + system ticks of the open window over idle_seconds, after it has settled.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }  # fields after the command name
    local fields=($stat)
    echo $((fields[11] + fields[12]))  # utime, stime (fields 14 and 15)
}
"$program" -b >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
sleep 2
before=$(cpu_ticks "$pid")
sleep "$idle_seconds"
after=$(cpu_ticks "$pid")
ticks_per_second=$(getconf CLK_TCK)
used=$((after - before))
printf 'idle: %d ticks in %d s (%d.%02d%% of one core)\n' "$used" "$idle_seconds" \
    $((used * 100 / (ticks_per_second * idle_seconds))) \
    $((used * 10000 / (ticks_per_second * idle_seconds) % 100))
kill "$pid"
wait "$pid" 2>/dev/null || true
trap - EXIT
