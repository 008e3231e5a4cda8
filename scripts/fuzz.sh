#!/usr/bin/env bash
# Builds the fuzz targets (clang-14, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for SECONDS, one after another, on a seed corpus made from krv-sample's image.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      SECONDS per target, default 60; default all targets
#
# Prints the executions, coverage and findings of every target. A finding (crash, sanitizer
# report, leak, time-out, memory limit) makes the script exit 1 and name the reproducer.
# The build is build-fuzz/ (KRV_FUZZ_BUILD overrides it); the corpus grows in its fuzz/ folder
# from run to run.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))
build="${KRV_FUZZ_BUILD:-$root/build-fuzz}"
work="$build/fuzz"

"$root/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Line tables (-g1) are all a finding's stack trace needs.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKRV_FUZZ=ON -DKRV_BUILD_APP=OFF -DKRV_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON "${launcher[@]}" \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all

"$root/tests/fuzz/make_seeds.sh" "$build/bin" "$work/seeds"

# Each line of the list: a target's name, then the kinds of seed it takes.
declare -A seed_kinds=()
all=()
while read -r name kinds; do
  [ -n "$name" ] || continue
  all+=("$name")
  seed_kinds[$name]="$kinds"
done <"$build/fuzz_targets.txt"
if (($# == 0)); then set -- "${all[@]}"; fi

# Leaks inside Debian's libraries that the project cannot mend are listed there, with why.
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failed=()
for name in "$@"; do
  if [ -z "${seed_kinds[$name]+set}" ]; then
    echo "fuzz: no target \"$name\" (targets: ${all[*]})" >&2
    exit 2
  fi
  corpus="$work/corpus/$name"
  artifacts="$work/artifacts/$name"
  log="$work/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  for kind in ${seed_kinds[$name]}; do
    for seed in "$work/seeds/$kind"/*; do cp "$seed" "$corpus/seed-$kind-$(basename "$seed")"; done
  done
  if [ -d "$root/tests/fuzz/seeds/$name" ]; then
    for seed in "$root/tests/fuzz/seeds/$name"/*; do cp "$seed" "$corpus/seed-$(basename "$seed")"; done
  fi
  options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$artifacts/")
  if [ -f "$root/tests/fuzz/$name.dict" ]; then options+=(-dict="$root/tests/fuzz/$name.dict"); fi

  stamp="$work/logs/$name.started"
  touch "$stamp"
  status=0
  "$build/bin/fuzz_$name" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?

  # A run that ends early may lack the figures; what is missing shows as "?".
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  progress=$(grep -o '^#[0-9]*.*cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -n 1 |
    grep -o 'cov: .*' || true)
  found=$(find "$artifacts" -maxdepth 1 -type f -newer "$stamp" \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  summary="fuzz $name (${seconds} s): ${runs:-?} runs, ${progress:-no coverage line yet}"
  if [ "$status" -eq 0 ]; then
    echo "$summary, no finding"
  else
    failed+=("$name")
    echo "$summary, FINDING (exit $status), log $log"
    grep -m 3 -E '^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|.*runtime error)' "$log" | sed 's/^/  /' || true
    for reproducer in $found; do
      echo "  reproducer: $reproducer"
      echo "  run again:  $build/bin/fuzz_$name $reproducer"
    done
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings in $# targets"
