#!/usr/bin/env bash
# Export and import on the sample image and on the sample padded to a real disc's size.
# Prints the times, their ratio and the peak memory of an import; asserts nothing.
#   bench/transfer_bench.sh [ROUNDS]        (KRV_BIN=folder of krvrand, optional)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start transfer
rounds=${1:-5}

"$bin/krv-sample" "$work/small.bin" >/dev/null
padded_sample "$work/padded.bin"
mkdir -p "$work/small" "$work/padded"

declare -A export_ms import_ms
for image in small padded; do
  export_ms[$image]=""
  import_ms[$image]=""
done
# Both images in every round, so that a busy machine slows both alike.
for ((round = 0; round < rounds; ++round)); do
  for image in small padded; do
    export_ms[$image]+=" $(time_ms "$bin/krvrand" export --image "$work/$image.bin" --data "$work/$image")"
    import_ms[$image]+=" $(time_ms "$bin/krvrand" import --image "$work/$image.bin" --data "$work/$image")"
  done
done

echo "krvrand export + import, median of $rounds rounds ($bin)"
printf '%-28s %10s %12s %10s %10s\n' image size export_ms import_ms total_ms
declare -A total
for image in small padded; do
  e=$(median ${export_ms[$image]})
  i=$(median ${import_ms[$image]})
  total[$image]=$((e + i))
  size=$(du -h --apparent-size "$work/$image.bin" | cut -f1)
  printf '%-28s %10s %12s %10s %10s\n' "$image" "$size" "$e" "$i" "${total[$image]}"
done
echo "ratio padded / small (export + import): $(ratio "${total[padded]}" "${total[small]}")"

rss=$(peak_rss_kib "$bin/krvrand" import --image "$work/padded.bin" --data "$work/padded")
echo "peak RSS of krvrand import on the ${pad_mb} MB image: ${rss} KiB ($(ratio "$rss" 1024) MiB; goal < 16 MiB)"
