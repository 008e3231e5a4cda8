#!/usr/bin/env bash
# krvrand.exe and krv-sample.exe under Wine, case by case against the Linux build: the same
# command in the same folder gives the same exit status, the same standard output and error
# (the path separator aside: Windows joins a folder and a file name with a backslash) and leaves
# the same files, byte for byte.
#
#   tests/windows/wine_e2e.sh LINUX_BIN WINDOWS_BIN
#
# LINUX_BIN holds krvrand and krv-sample, WINDOWS_BIN krvrand.exe and krv-sample.exe with
# Resources/ beside them. The last line says "N passed, M failed"; the exit status is 1 when
# a case failed.
set -uo pipefail

linux_bin=$(realpath "$1")
windows_bin=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/krv-wine.XXXXXX")
holder_pid=
cleanup() {
    if [ -n "$holder_pid" ]; then kill "$holder_pid" 2>/dev/null; fi
    WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# One prefix for every case: Wine's first start is the expensive part. No Mono or Gecko asked
# for, no debug lines on standard error.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The 64-bit loader itself: Debian's "wine" wrapper adds a line about wine32 to standard error.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
prepare_prefix() {
    "$wine" wineboot --init >"$work/wineboot.log" 2>&1 &&
        "$wine" "$windows_bin/krvrand.exe" --version >>"$work/wineboot.log" 2>&1
}
if ! prepare_prefix; then
    # On a loaded machine the first prefix can come out half made: once more from nothing.
    wineserver -k >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
    if ! prepare_prefix; then
        echo "Wine cannot run krvrand.exe in a new prefix:"
        cat "$work/wineboot.log"
        exit 1
    fi
fi

# chdman must be missing on both sides, so that the CHD case gives the same message: the Linux
# runs get a PATH without it (krvrand needs nothing else from PATH).
linux_path=/nonexistent-krv-path

passed=0
failed=0
fail() {
    echo "FAIL $case_name: $*"
    case_ok=0
}

sample() { "$linux_bin/krv-sample" "$@" >/dev/null; }

# --- Fixtures: made once on the Linux side, copied to both, so that both start from the same
# bytes. Each takes the folder to fill.
fixture_raw() { sample "$1/s.bin"; mkdir "$1/data"; }
fixture_cue() { sample "$1/s.bin" --multitrack; mkdir "$1/data"; }
fixture_2448() { sample "$1/s.bin" --sector-size 2448; mkdir "$1/data"; }
fixture_split() { sample "$1/s.bin" --split-tracks; }
# A two-track CHD made by the real chdman (the core reads it on both sides, with no chdman).
fixture_chd() {
    sample "$1/src.bin" --split-tracks
    chdman createcd -i "$1/src.cue" -o "$1/s.chd" >/dev/null 2>&1
    rm "$1/src.cue" "$1/src (Track 1).bin" "$1/src (Track 2).bin"
    mkdir "$1/data"
}
unicode_folder='Ordner mit Leerzeichen/Kørvane – Äpfel ñ 日本'
fixture_unicode() {
    mkdir -p "$1/$unicode_folder/Daten é"
    sample "$1/$unicode_folder/Spiel ü.bin"
}
fixture_large() { sample "$1/s.bin" --pad-mb 4200 --sparse; mkdir "$1/data"; }
# Files that are not a disc image, each recognised by its first bytes.
fixture_not_images() {
    local f=$1
    head -c 40000 /dev/zero >"$f/disc.iso"
    printf 'CD001' | dd of="$f/disc.iso" bs=1 seek=32769 conv=notrunc status=none
    printf 'PK\003\004rest of a zip' >"$f/disc.zip"
    printf '7z\274\257\047\034rest' >"$f/disc.7z"
    printf 'ECM\000rest' >"$f/disc.ecm"
    printf '\000PBPrest' >"$f/disc.pbp"
    printf 'MComprHDrest' >"$f/disc.chd"
    head -c 60000 /dev/zero >"$f/zeros.bin"
    printf 'FILE "missing.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' \
        >"$f/missing.cue"
    sample "$f/audio.bin"
    printf 'FILE "audio.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >"$f/audio.cue"
}
# A sample with a bad configuration line, a data file that sits in the executable's sectors, and
# a data folder where the image is expected.
fixture_faults() {
    local f=$1
    sample "$f/s.bin"
    mkdir "$f/data" "$f/config"
    cp "$linux_bin/Resources/"*.config "$f/config/"
    printf '1\n2\nthree\n' >"$f/config/chaos_model.config"
    sample "$f/bad-table.bin"
    # ENEMYSET.BIN (entry 3183 of the table at byte 212884 of the executable, which starts at
    # sector 24) moved to sector 10, inside the region before the data files.
    printf '\012\000\000\000' |
        dd of="$f/bad-table.bin" bs=1 seek=$(((24 + 110) * 2352 + 24 + 336)) conv=notrunc status=none
}

# --- Running one side. Output goes beside the case folders, never into them.
run_linux() { # folder program args...
    local folder=$1 program=$2
    shift 2
    (cd "$folder" && PATH=$linux_path "$linux_bin/$program" "$@" >"$work/linux.out" 2>"$work/linux.err")
    echo $? >"$work/linux.status"
}
run_windows() {
    local folder=$1 program=$2
    shift 2
    (cd "$folder" && "$wine" "$windows_bin/$program.exe" "$@" >"$work/windows.out" 2>"$work/windows.err")
    echo $? >"$work/windows.status"
    # Windows joins a folder and a name with a backslash; everything else must be equal.
    for stream in out err; do
        tr '\\' '/' <"$work/windows.$stream" >"$work/windows.$stream.slashes"
        mv "$work/windows.$stream.slashes" "$work/windows.$stream"
    done
}

# Holds the image's lock as a first job would while the command runs: flock on Linux, and on
# Windows the byte krvrand.exe locks (Wine keeps a Windows byte-range lock as a POSIX record lock
# on the same byte, so this holder stands for a first krvrand.exe).
windows_lock_byte=$((1 << 62))
hold_lock() { # file flock|byte
    python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
if sys.argv[2] == "flock":
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
else:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, int(sys.argv[2]))
print("held", flush=True)
time.sleep(600)' "$1" "$2" >"$work/holder.out" &
    holder_pid=$!
    for _ in $(seq 100); do
        grep -q held "$work/holder.out" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
release_lock() {
    kill "$holder_pid" 2>/dev/null
    wait "$holder_pid" 2>/dev/null
    holder_pid=
}

# --- The table. One row per command:
#   FOLDER|FIXTURE|HOW|STATUS|TEXT|ARGUMENTS
# Rows naming the same folder run in order on the same files (export, then randomize ...); the
# first row of a folder makes it from FIXTURE. HOW: krvrand, krv-sample, or locked (krvrand while
# another job holds the image s.bin). STATUS is the exit status both must give; TEXT must appear
# in the Windows output (empty: anything). ARGUMENTS are read as shell words.
cases=(
    "raw|raw|krvrand|0|Format: raw 2352-byte sectors|info --image s.bin"
    "raw|raw|krvrand|0|records written|export --image s.bin --data data"
    "raw|raw|krvrand|0|Checksum:|randomize --image s.bin --data data --seed 7 --moves rank --evolutions chaos --spoiler spoiler.txt"
    "raw|raw|krvrand|0|Checksum:|test --data data --seed 11 --models chaos --domain-music"
    "raw|raw|krvrand|0||import --image s.bin --data data"
    "raw|raw|krvrand|0|KRV1-|settings --seed 7 --moves rank --multiplier 3"
    "raw|raw|krvrand|0|--models|settings KRV1-9JG000-000000-0007KN"
    "cue|cue|krvrand|0|Format: cue sheet -> s.bin|info --image s.cue"
    "cue|cue|krvrand|0|records written|export --image s.cue --data data"
    "cue|cue|krvrand|0|Checksum:|randomize --image s.cue --data data --seed 99 --creatures any --innate rank --tech-effects"
    "cue|cue|krvrand|0|Checksum:|test --data data --seed 5"
    "cue|cue|krvrand|0||import --image s.cue --data data"
    "cue|cue|krvrand|0|KRV1-|settings --seed 99 --creatures any"
    "2448|2448|krvrand|0|Format: raw 2448-byte sectors|info --image s.bin"
    "2448|2448|krvrand|0|records written|export --image s.bin --data data"
    "2448|2448|krvrand|0|Checksum:|randomize --image s.bin --data data --seed 3 --models type --uncatchable"
    "2448|2448|krvrand|0|Checksum:|test --data data --seed 3"
    "2448|2448|krvrand|0||import --image s.bin --data data"
    "2448|2448|krvrand|0|KRV1-|settings --seed 3 --models type"
    "split|split|krvrand|1|is an audio track|info --image 's (Track 2).bin'"
    "split|split|krvrand|0|Format: cue sheet -> s (Track 1).bin|info --image s.cue"
    "unicode|unicode|krvrand|0|Spiel ü.bin|info --image '$unicode_folder/Spiel ü.bin'"
    "unicode|unicode|krvrand|0|records written|export --image '$unicode_folder/Spiel ü.bin' --data '$unicode_folder/Daten é'"
    "unicode|unicode|krvrand|0|Checksum:|randomize --image '$unicode_folder/Spiel ü.bin' --data '$unicode_folder/Daten é' --seed 21 --log '$unicode_folder/Protokoll ß.log' --spoiler '$unicode_folder/Lösung.txt'"
    "unicode|unicode|krvrand|0|Checksum:|test --data '$unicode_folder/Daten é' --seed 21"
    "large|large|krvrand|0|Check: passed|info --image s.bin"
    "large|large|krvrand|0|records written|export --image s.bin --data data"
    "large|large|krvrand|0|Checksum:|randomize --image s.bin --data data --seed 8 --spoiler spoiler.txt"
    "large|large|krvrand|0||import --image s.bin --data data"
    "outputs|raw|krvrand|0|New image: new.bin|randomize --image s.bin --output new.bin --seed 12 --moves rank --spoiler spoiler.txt"
    "outputs|raw|krvrand|0|Patch: s.ppf|randomize --image s.bin --ppf s.ppf --seed 12 --moves rank"
    "outputs|raw|krvrand|1|exists; choose another name or add --force|randomize --image s.bin --output new.bin --seed 13"
    "outputs|raw|krvrand|0|New image: new.bin|randomize --image s.bin --output new.bin --force --seed 13"
    "outputs|raw|krvrand|1|is also an input of this job|randomize --image s.bin --output s.bin --force --seed 13"
    "outputs|raw|krvrand|2|--output and --ppf cannot go together|randomize --image s.bin --output a.bin --ppf a.ppf --seed 13"
    "outcue|cue|krvrand|0|New image: new.cue|randomize --image s.cue --output new.cue --seed 4 --innate chaos"
    "outcue|cue|krvrand|0|Patch: s.ppf|randomize --image s.cue --ppf s.ppf --seed 4 --innate chaos"
    "out2448|2448|krvrand|0|New image: new.bin|randomize --image s.bin --output new.bin --seed 6"
    "out2448|2448|krvrand|0|Patch: s.ppf|randomize --image s.bin --ppf s.ppf --seed 6"
    "chd|chd|krvrand|0|Format: CHD, codecs cdlz cdzl cdfl|info --image s.chd"
    "chd|chd|krvrand|0|records written|export --image s.chd --data data"
    "chd|chd|krvrand|0|Patch: s.ppf|randomize --image s.chd --ppf s.ppf --seed 14 --models chaos"
    "chd|chd|krvrand|0|New image: new.cue|randomize --image s.chd --output new.cue --seed 14 --models chaos"
    "chd|chd|krvrand|0|New image: new.bin|randomize --image s.chd --output new.bin --seed 15"
    "chd|chd|krvrand|1|Writing a CHD needs chdman|randomize --image s.chd --data data --seed 15"
    "samples|none|krv-sample|0|Wrote|plain.bin"
    "samples|none|krv-sample|0|Wrote|cue.bin --multitrack"
    "samples|none|krv-sample|0|Wrote|ccd.bin --ccd"
    "samples|none|krv-sample|0|Wrote|sub.bin --sector-size 2448"
    "samples|none|krv-sample|0|Wrote|'Größe ü.bin' --pad-mb 4200 --sparse"
    "samples|none|krv-sample|2|usage|--pad-mb 9000 x.bin"
    "others|not_images|krvrand|1|is an ISO image of 2048-byte sectors|info --image disc.iso"
    "others|not_images|krvrand|1|is a compressed archive (zip)|info --image disc.zip"
    "others|not_images|krvrand|1|is a compressed archive (7z)|randomize --image disc.7z --data . --seed 1"
    "others|not_images|krvrand|1|is ECM-packed|info --image disc.ecm"
    "others|not_images|krvrand|1|is a PBP package|info --image disc.pbp"
    "others|not_images|krvrand|1|is damaged in its header|info --image disc.chd"
    "others|not_images|krvrand|1|is not Korvane Image File!!|info --image zeros.bin"
    "others|not_images|krvrand|1|Cannot open the file: |info --image missing.cue"
    "others|not_images|krvrand|1|names no MODE2/2352 data track|info --image audio.cue"
    "others|not_images|krvrand|1|Cannot open the file: |info --image nothing-here.bin"
    "faults|faults|krvrand|0|records written|export --image s.bin --data data"
    "faults|faults|krvrand|1|is not a regular file.|info --image data"
    "faults|faults|krvrand|1|is also an input of this job|randomize --image s.bin --data data --seed 1 --log s.bin"
    "faults|faults|krvrand|1|Bad line 3 in config/chaos_model.config: \"three\"|randomize --image s.bin --data data --seed 1 --models chaos --config-dir config"
    "faults|faults|krvrand|1|is damaged: ENEMYSET.BIN lies at sectors 10 to 14.|randomize --image bad-table.bin --data data --seed 1"
    "faults|faults|locked|1|The image \"s.bin\" is in use by another job.|randomize --image s.bin --data data --seed 1"
    "faults|faults|krvrand|0|Checksum:|randomize --image s.bin --data data --seed 1"
)

for row in "${cases[@]}"; do
    IFS='|' read -r folder fixture how status text arguments <<<"$row"
    # KRV_WINE_ONLY=REGEX runs only the folders it matches (while mending one case).
    [[ "$folder" =~ ${KRV_WINE_ONLY:-.} ]] || continue
    case_name="$folder: ${arguments:0:70}"
    case_ok=1
    linux_dir="$work/linux/$folder"
    windows_dir="$work/windows/$folder"
    if [ ! -d "$linux_dir" ]; then
        mkdir -p "$linux_dir" "$work/windows"
        if [ "$fixture" != none ]; then "fixture_$fixture" "$linux_dir"; fi
        cp -a --sparse=always "$linux_dir" "$windows_dir"
    fi
    eval "words=($arguments)"
    # A side that could not run leaves no status: it fails instead of passing on the last case's.
    rm -f "$work/linux.status" "$work/windows.status"
    case $how in
        krvrand | krv-sample)
            run_linux "$linux_dir" "$how" "${words[@]}"
            run_windows "$windows_dir" "$how" "${words[@]}"
            ;;
        locked)
            if hold_lock "$linux_dir/s.bin" flock; then
                run_linux "$linux_dir" krvrand "${words[@]}"
                release_lock
            else
                fail "could not hold the lock"
            fi
            if hold_lock "$windows_dir/s.bin" "$windows_lock_byte"; then
                run_windows "$windows_dir" krvrand "${words[@]}"
                release_lock
            else
                fail "could not hold the lock"
            fi
            ;;
    esac
    [ "$(cat "$work/linux.status" 2>/dev/null)" = "$status" ] ||
        fail "Linux exit status $(cat "$work/linux.status" 2>/dev/null), expected $status: $(head -c 300 "$work/linux.err")"
    [ "$(cat "$work/windows.status" 2>/dev/null)" = "$status" ] ||
        fail "Windows exit status $(cat "$work/windows.status" 2>/dev/null), expected $status: $(head -c 300 "$work/windows.err")"
    cmp -s "$work/linux.out" "$work/windows.out" ||
        fail "standard output differs: $(diff "$work/linux.out" "$work/windows.out" | head -6)"
    cmp -s "$work/linux.err" "$work/windows.err" ||
        fail "standard error differs: $(diff "$work/linux.err" "$work/windows.err" | head -6)"
    if [ -n "$text" ] && ! grep -qF -- "$text" "$work/windows.out" "$work/windows.err"; then
        fail "no \"$text\" in: $(head -c 300 "$work/windows.out" "$work/windows.err")"
    fi
    differences=$(diff -r "$linux_dir" "$windows_dir" 2>&1 | head -5)
    [ -z "$differences" ] || fail "files differ: $differences"
    if [ "$case_ok" = 1 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
