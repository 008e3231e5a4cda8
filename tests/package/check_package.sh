#!/usr/bin/env bash
# Checks the Debian package without installing it: unpacks it into a temporary root, validates the
# menu entry, the software-centre data and the package itself, and runs the unpacked programs
# from a working directory that holds no Resources/, so that they must find their files through
# ../share/krv-randomizer.
#
#   tests/package/check_package.sh [BUILD_DIR]     (default build-package, as scripts/package.sh)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
# Absolute: the checks run the programs from other working directories.
build="$(realpath "${1:-$root/build-package}")"
debs=("$build"/krv-randomizer_*.deb)
deb="${debs[0]}"
sample="$build/bin/krv-sample"
[ -f "$deb" ] || { echo "check_package: no krv-randomizer_*.deb in $build" >&2; exit 1; }
[ -x "$sample" ] || { echo "check_package: no krv-sample in $build/bin" >&2; exit 1; }

temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
passed=0
failed=0
check() {
  local name=$1
  shift
  local status=0
  # A subshell outside any condition, so that set -e stops the check at its first failure.
  set +e
  (
    set -e
    "$@"
  ) >"$temp/out.txt" 2>&1
  status=$?
  set -e
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    sed 's/^/     /' "$temp/out.txt"
  fi
}

dpkg-deb -x "$deb" "$temp/root"
prefix="$temp/root/usr"
share="$prefix/share/krv-randomizer"
work="$temp/work"
mkdir -p "$work"

layout() {
  local file
  for file in bin/krv-randomizer bin/krvrand share/krv-randomizer/randomizer.dat \
    share/krv-randomizer/chaos_model.config share/krv-randomizer/exception_skill.config \
    share/applications/krv-randomizer.desktop share/metainfo/krv-randomizer.metainfo.xml \
    share/icons/hicolor/48x48/apps/krv-randomizer.png \
    share/icons/hicolor/128x128/apps/krv-randomizer.png \
    share/icons/hicolor/256x256/apps/krv-randomizer.png \
    share/man/man1/krvrand.1.gz share/man/man6/krv-randomizer.6.gz; do
    [ -f "$prefix/$file" ] || { echo "missing /usr/$file"; return 1; }
  done
  local size
  for size in 48 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/krv-randomizer.png" |
      grep -q "PNG image data, $size x $size" || { echo "icon $size is not $size pixels"; return 1; }
  done
}
check "installed layout" layout

control() {
  local fields
  fields="$(dpkg-deb -f "$deb" Package Version Depends Suggests Maintainer Description)"
  echo "$fields"
  grep -q '^Package: krv-randomizer$' <<<"$fields"
  grep -q "^Version: $("$prefix/bin/krvrand" --version)$" <<<"$fields"
  grep -q '^Depends: .*libqt6widgets6' <<<"$fields"
  grep -q '^Depends: .*libzip' <<<"$fields"
  grep -q '^Suggests: mame-tools' <<<"$fields"
}
check "control fields" control

# Not even a hint: each one is a menu that shows the entry twice or a key it ignores.
desktop_entry() {
  local said
  said="$(desktop-file-validate "$prefix/share/applications/krv-randomizer.desktop" 2>&1)"
  echo "$said"
  [ -z "$said" ]
}
check "desktop-file-validate says nothing" desktop_entry
check "appstreamcli validate" appstreamcli validate --no-net \
  "$prefix/share/metainfo/krv-randomizer.metainfo.xml"

lintian_check() {
  lintian --allow-root "$deb" >"$temp/lintian.txt" 2>&1 || true
  cat "$temp/lintian.txt"
  ! grep -q '^E:' "$temp/lintian.txt"
}
check "lintian shows no error" lintian_check
echo "     lintian says:"
sed 's/^/     /' "$temp/lintian.txt"

# True when the trace shows path opened successfully.
opened() {
  grep -F "\"$2\"" "$1" | grep -qv ' = -1 '
}

cli() {
  cd "$work"
  "$sample" korvane.bin
  "$prefix/bin/krvrand" info --image korvane.bin
  # A first export makes its folder.
  "$prefix/bin/krvrand" export --image korvane.bin --data DATAFILE | grep -q '^Created the folder DATAFILE$'
  strace -f -e trace=open,openat -o "$temp/cli.trace" \
    "$prefix/bin/krvrand" randomize --image korvane.bin --data DATAFILE --models chaos \
    --moves any --seed 1 --log "$work/log.txt"
  [ ! -e Resources ] || { echo "Resources/ appeared in the working directory"; return 1; }
  opened "$temp/cli.trace" "$share/chaos_model.config" ||
    { echo "chaos_model.config not read from $share"; return 1; }
  opened "$temp/cli.trace" "$share/exception_skill.config" ||
    { echo "exception_skill.config not read from $share"; return 1; }
  grep -q '^Seed: 1$' "$work/log.txt"
}
check "unpacked krvrand: info, export, randomize with ../share/krv-randomizer" cli

window() {
  cd "$work"
  rm -f "$temp/shot.png"
  XDG_RUNTIME_DIR="$temp" QT_QPA_PLATFORM=offscreen KRV_SCREENSHOT="$temp/shot.png" \
    strace -f -e trace=open,openat -o "$temp/window.trace" \
    timeout 60 "$prefix/bin/krv-randomizer"
  [ -s "$temp/shot.png" ] || { echo "the window wrote no screenshot"; return 1; }
  opened "$temp/window.trace" "$share/randomizer.dat" ||
    { echo "randomizer.dat not read from $share"; return 1; }
}
check "unpacked window starts offscreen and finds its pack" window

man_page() {
  local page options missing=0
  page="$(zcat "$prefix/share/man/man1/krvrand.1.gz" | sed 's/\\-/-/g')"
  options="$("$prefix/bin/krvrand" --help | grep -o -- '--[a-z0-9-]*' | sort -u)"
  [ -n "$options" ] || { echo "krvrand --help names no option"; return 1; }
  for option in $options; do
    grep -qF -- "$option" <<<"$page" || { echo "krvrand.1 lacks $option"; missing=1; }
  done
  local section
  for section in krvrand.1 krv-randomizer.6; do
    local file
    file="$(find "$prefix/share/man" -name "$section.gz")"
    zcat "$file" | groff -man -Tutf8 -ww -z 2>&1 | tee "$temp/groff.txt"
    [ ! -s "$temp/groff.txt" ] || { echo "$section: groff warns"; missing=1; }
  done
  return "$missing"
}
check "manual pages name every option of --help and render cleanly" man_page

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
