# Shared by the process-level benchmarks: finding the executables, timing, peak memory.
# Sourced, not run.

repo_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# The folder of krvrand and krv-sample: $KRV_BIN, else the first build that has them.
find_bin() {
  local root candidate
  root="$(repo_root)"
  for candidate in "${KRV_BIN:-}" "$root/build-release/bin" "$root/build/bin" "$root"/build-*/bin; do
    if [[ -n "$candidate" && -x "$candidate/krvrand" && -x "$candidate/krv-sample" ]]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "krvrand and krv-sample not found; build first or set KRV_BIN" >&2
  return 1
}

# The start of every benchmark on images: $bin (the executables), $pad_mb (the size a real disc
# pads the sample to: KRV_PAD_MB, else 700), $config_dir (the default configuration) and $work
# (a fresh folder named after $1, removed on exit: the padded images are large).
bench_start() {
  bin=$(find_bin)
  pad_mb=${KRV_PAD_MB:-700}
  config_dir="$(repo_root)/assets/config"
  work=$(mktemp -d "${TMPDIR:-/tmp}/krv-$1-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# The sample at $1, padded to $pad_mb MB; more krv-sample arguments after it.
padded_sample() { "$bin/krv-sample" "$1" --pad-mb "$pad_mb" "${@:2}" >/dev/null; }

# The data files of the image $1, exported into $work/DATAFILE.
export_data() {
  mkdir -p "$work/DATAFILE"
  "$bin/krvrand" export --image "$1" --data "$work/DATAFILE" >/dev/null
}

# Every randomizer on, so that all four written extents take part.
every_randomizer=(--models chaos --moves rank --innate rank --evolutions rank --uncatchable
  --multiplier 2 --tech-effects --domain-music)

now_ns() { date +%s%N; }

# Runs a command with its output thrown away and prints its wall time in milliseconds.
time_ms() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null
  end=$(now_ns)
  echo $(((end - start) / 1000000))
}

# Prints the peak resident set size of a command in KiB: /usr/bin/time -v when present, else
# the VmHWM the kernel keeps for the process, sampled until it ends.
peak_rss_kib() {
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
    return
  fi
  "$@" >/dev/null &
  local pid=$! peak=0 value
  while kill -0 "$pid" 2>/dev/null; do
    value=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n "$value" && "$value" -gt "$peak" ]] && peak=$value
    sleep 0.001
  done
  wait "$pid"
  echo "$peak"
}

# Median of the numbers given as arguments.
median() {
  printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }
