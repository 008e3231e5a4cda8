#!/usr/bin/env bash
# Saves pictures of the window into docs/, without a display: the three layouts, the About
# window and the "Info" box after a randomize job and after a patch, and the first box again
# under a light and a dark desktop palette, all over a sample image made by krv-sample.
#
#   scripts/screenshot.sh [BIN_DIR] [OUT_DIR]
#
# BIN_DIR is the folder of a finished build (default build-release/bin) that holds
# krv-randomizer, krvrand, krv-sample and the Resources/ folder; this script builds nothing.
# The program grabs its own window into the file named by KRV_SCREENSHOT once it is shown,
# then quits; KRV_LAYOUT picks the layout and KRV_SCENE what is open in it.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build-release/bin}"
out_dir="${2:-$root/docs}"

for program in krv-randomizer krvrand krv-sample; do
  if [ ! -x "$bin/$program" ]; then
    echo "screenshot: no $program in $bin (build with the window first)" >&2
    exit 1
  fi
done
bin="$(cd "$bin" && pwd)"
mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"

# A sample image and its exported data files; the settings and the option log stay in here
# too, so the pictures never show (or change) the user's own paths.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Korvane/DATAFILE" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
"$bin/krv-sample" "$work/Korvane/Korvane.bin" >/dev/null
"$bin/krvrand" export --image "$work/Korvane/Korvane.bin" --data "$work/Korvane/DATAFILE" >/dev/null

export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"

# picture FILE LAYOUT [SCENE [PALETTE]]: PALETTE "dark" stands for a dark desktop theme
picture() {
  local file="$out_dir/$1"
  rm -f "$file"
  (
    cd "$work"
    KRV_SCREENSHOT="$file" KRV_LAYOUT="$2" KRV_SCENE="${3:-}" KRV_PLATFORM_PALETTE="${4:-}" \
      timeout 60 "$bin/krv-randomizer" Korvane/Korvane.bin Korvane/DATAFILE
  )
  if [ ! -s "$file" ]; then
    echo "screenshot: the program did not write $file" >&2
    exit 1
  fi
  echo "screenshot: wrote $file"
}

picture screenshot.png randomizer.txt
picture screenshot-sidebar.png randomizer1.txt
picture screenshot-header.png randomizer2.txt
picture screenshot-about.png randomizer.txt about
picture screenshot-message.png randomizer.txt randomize
picture screenshot-patch.png randomizer.txt patch
# The window keeps its own colours under a light and a dark desktop theme.
QT_STYLE_OVERRIDE=Fusion picture screenshot-light-theme.png randomizer.txt randomize light
QT_STYLE_OVERRIDE=Fusion picture screenshot-dark-theme.png randomizer.txt randomize dark
