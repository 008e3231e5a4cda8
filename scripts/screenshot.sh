#!/usr/bin/env bash
# Saves a picture of the main window into docs/screenshot.png, without a display.
#
#   scripts/screenshot.sh [BIN_DIR] [OUT.png]
#
# BIN_DIR is the folder of a finished build (default build-release/bin) that holds
# krv-randomizer and its Resources/ folder; this script builds nothing. The program grabs its
# own window into the file named by KRV_SCREENSHOT once it is shown, then quits.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build-release/bin}"
out="${2:-$root/docs/screenshot.png}"
program="$bin/krv-randomizer"

if [ ! -x "$program" ]; then
  echo "screenshot: no krv-randomizer in $bin (build with the window first)" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

# The window picks its layout from the clock second: seconds 3 to 19 of every 20 show the
# usual one. Start well inside that span so the picture always shows the same layout.
while :; do
  second=$(($(date +%s) % 20))
  if [ "$second" -ge 4 ] && [ "$second" -le 16 ]; then break; fi
  sleep 0.5
done

rm -f "$out"
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export XDG_RUNTIME_DIR
fi
export KRV_SCREENSHOT="$out"
if command -v timeout >/dev/null; then
  timeout 60 "$program"
else
  "$program"
fi

if [ ! -s "$out" ]; then
  echo "screenshot: the program did not write $out" >&2
  exit 1
fi
echo "screenshot: wrote $out"
