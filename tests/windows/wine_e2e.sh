#!/usr/bin/env bash
# krvrand.exe and krv-sample.exe under Wine, case by case against the Linux build: the same
# command in the same folder gives the same exit status, the same standard output and error
# (the path separator aside: Windows joins a folder and a file name with a backslash) and leaves
# the same files, byte for byte.
#
#   tests/windows/wine_e2e.sh LINUX_BIN WINDOWS_BIN [ZIP]
#
# LINUX_BIN holds krvrand and krv-sample, WINDOWS_BIN krvrand.exe and krv-sample.exe with
# Resources/ beside them; ZIP is the Windows download (by default the one zip beside
# WINDOWS_BIN). A few cases are Windows-only by nature (a console, cmd's own way of reading a
# line, a file another program holds open) and say so in the table. The last line says
# "N passed, M failed"; the exit status is 1 when a case failed.
set -uo pipefail

linux_bin=$(realpath "$1")
windows_bin=$(realpath "$2")
zip=$(realpath "${3:-$(ls "$windows_bin"/../krv-randomizer-*-windows-x64.zip 2>/dev/null | head -1)}")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/krv-wine.XXXXXX")
holder_pid=
file_holder_pid=
cleanup() {
    if [ -n "$holder_pid" ]; then kill "$holder_pid" 2>/dev/null; fi
    if [ -n "$file_holder_pid" ]; then kill "$file_holder_pid" 2>/dev/null; fi
    WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# One prefix for every case: Wine's first start is the expensive part. No Mono or Gecko asked
# for, no debug lines on standard error.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The 64-bit loader itself: Debian's "wine" wrapper adds a line about wine32 to standard error.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# The server stays for the whole run (persistent): one that a program started on a console
# case's terminal would keep that terminal open after the program ended.
prepare_prefix() {
    mkdir -p "$WINEPREFIX" && wineserver -p &&
        "$wine" wineboot --init >"$work/wineboot.log" 2>&1 &&
        "$wine" "$windows_bin/krvrand.exe" --version >>"$work/wineboot.log" 2>&1
}
if ! prepare_prefix; then
    # On a loaded machine the first prefix can come out half made: once more from nothing.
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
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

# The programs of the cases besides the builds: a holder of files and a chdman.exe that runs
# Debian's chdman, built here; krvrand.exe beside that chdman.exe; both builds in one folder
# without Resources/; the krvrand.exe of the zip, unpacked.
helpers=$work/helpers
mkdir -p "$helpers" "$work/chdman-bin" "$work/bare" "$work/zip"
for helper in hold_file chdman_stand_in; do
    if ! x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O1 -o "$helpers/$helper.exe" \
        "$here/$helper.cpp"; then
        echo "Cannot build the Windows helper $helper.cpp"
        exit 1
    fi
done
cp -a "$windows_bin/krvrand.exe" "$windows_bin/Resources" "$work/chdman-bin/"
cp "$helpers/chdman_stand_in.exe" "$work/chdman-bin/chdman.exe"
cp "$linux_bin/krvrand" "$windows_bin/krvrand.exe" "$work/bare/"
if ! python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$zip" "$work/zip"; then
    echo "Cannot unpack the Windows download \"$zip\""
    exit 1
fi
# A Windows path for cmd, as Wine maps the Linux root: drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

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
# A folder named outside ASCII for the outputs.
fixture_accent() { sample "$1/s.bin"; mkdir "$1/é"; }
# A cue sheet with two tracks in one file packed by Debian's chdman, under a name outside ASCII.
fixture_chd_accent() {
    sample "$1/s.bin" --multitrack
    chdman createcd -i "$1/s.cue" -o "$1/Körvane.chd" >/dev/null 2>&1
    rm "$1/s.bin" "$1/s.cue"
    mkdir "$1/data"
}
# Sheets whose FILE is written as on another machine, with CR LF line ends: a Windows folder
# ("tracks\K.bin"), another Windows drive and a Linux home; the track lies in tracks/.
fixture_cue_paths() {
    local sheet='FILE "%s" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n'
    mkdir "$1/tracks"
    sample "$1/tracks/K.bin"
    printf "$sheet" 'tracks\K.bin' >"$1/backslash.cue"
    printf "$sheet" 'C:\Games\Korvane\K.bin' >"$1/tracks/drive.cue"
    printf "$sheet" '/home/player/games/K.bin' >"$1/tracks/home.cue"
}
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
    # Read as the Windows side is (a backslash is rare on Linux, but a message may quote one).
    as_linux_paths "$work/linux.out"
    as_linux_paths "$work/linux.err"
}
# Windows joins a folder and a name with a backslash, and Wine's Linux root is drive Z:;
# everything else must be equal.
as_linux_paths() { # file
    tr '\\' '/' <"$1" | sed 's#Z:/#/#g' >"$1.slashes"
    mv "$1.slashes" "$1"
}
run_windows() { # folder program args...
    run_windows_from "$windows_bin" "$@"
}
run_windows_from() { # exe-folder folder program args...
    local exe_folder=$1 folder=$2 program=$3
    shift 3
    (cd "$folder" && "$wine" "$exe_folder/$program.exe" "$@" >"$work/windows.out" 2>"$work/windows.err")
    echo $? >"$work/windows.status"
    as_linux_paths "$work/windows.out"
    as_linux_paths "$work/windows.err"
}
# On a console: what the terminal showed (control sequences and blanks taken out) is the
# output. own: a console of krvrand.exe's own, as Explorer starts it; cmd: one shared with cmd.
run_on_console() { # own|cmd folder args...
    local whose=$1 folder=$2
    shift 2
    local program=("$wine" "$windows_bin/krvrand.exe")
    [ "$whose" = cmd ] && program=("$wine" cmd /c "$(windows_path "$windows_bin/krvrand.exe")")
    (cd "$folder" && python3 "$here/console_run.py" "${program[@]}" "$@" >"$work/windows.out" 2>&1)
    echo $? >"$work/windows.status"
    : >"$work/windows.err"
}
# The line as cmd reads it from a batch file and hands it to krvrand.exe.
run_cmd_line() { # folder line
    printf '@echo off\r\n"%s" %s\r\nexit /b %%errorlevel%%\r\n' \
        "$(windows_path "$windows_bin/krvrand.exe")" "$2" >"$work/line.cmd"
    (cd "$1" && "$wine" cmd /c "$(windows_path "$work/line.cmd")" >"$work/windows.out" 2>"$work/windows.err")
    echo $? >"$work/windows.status"
    as_linux_paths "$work/windows.out"
    as_linux_paths "$work/windows.err"
}

# Holds a file of the folder open as another Windows program would (hold_file.exe) while a
# command runs; Linux keeps no file that way.
start_holder() { # folder mode file
    coproc HOLDER { cd "$1" && exec "$wine" "$helpers/hold_file.exe" "$2" "$3"; }
    file_holder_pid=$HOLDER_PID
    local answer=
    read -r answer <&"${HOLDER[0]}"
    [ "${answer%$'\r'}" = held ]
}
# Its standard input ends: it lets go of the file and ends.
stop_holder() {
    [ -n "$file_holder_pid" ] || return 0
    [ -n "${HOLDER[1]:-}" ] && exec {HOLDER[1]}>&-
    wait "$file_holder_pid" 2>/dev/null
    file_holder_pid=
}

# Holds the image's lock as a first job would while the command runs: flock on Linux, and on
# Windows the byte krvrand.exe locks (Wine keeps a Windows byte-range lock as a POSIX record lock
# on the same byte, so this holder stands for a first krvrand.exe).
windows_lock_byte=$((1 << 62))
hold_lock() { # file flock|byte
    coproc LOCK_HOLDER {
        exec python3 -c '
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR)
if sys.argv[2] == "flock":
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
else:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, int(sys.argv[2]))
print("held", flush=True)
sys.stdin.read()' "$1" "$2"
    }
    holder_pid=$LOCK_HOLDER_PID
    local answer=
    read -r answer <&"${LOCK_HOLDER[0]}"
    [ "$answer" = held ] && return 0
    release_lock
    return 1
}
# Its standard input ends: it lets go of the lock and ends.
release_lock() {
    [ -n "$holder_pid" ] || return 0
    [ -n "${LOCK_HOLDER[1]:-}" ] && exec {LOCK_HOLDER[1]}>&-
    wait "$holder_pid" 2>/dev/null
    holder_pid=
}

# --- The table. One row per command:
#   FOLDER|FIXTURE|HOW|STATUS|TEXT|ARGUMENTS
# Rows naming the same folder run in order on the same files (export, then randomize ...); the
# first row of a folder makes it from FIXTURE. STATUS is the exit status both must give; TEXT
# must appear in the Windows output (empty: anything). ARGUMENTS are read as shell words. HOW,
# run by both builds and compared:
#   krvrand, krv-sample   the program
#   locked                krvrand while another job holds the image s.bin
#   chdman                krvrand with chdman: Debian's in PATH, and chdman.exe beside
#                         krvrand.exe (a stand-in that runs Debian's)
#   bare                  both programs copied into a folder without Resources/
#   zipped                krvrand.exe as unpacked from the Windows download
#   windows-words         only status and files compared: the Windows words differ on purpose
# and run by the Windows build alone, Windows-only by nature (the files must stay as Linux left
# them, which runs nothing):
#   held-MODE:FILE        krvrand.exe (chdman.exe beside it) while another program holds FILE
#                         open: MODE read (an emulator), nodelete (an editor) or none. A row
#                         whose STATUS is 0 runs on Linux too, where no program holds a file so.
#   own-console           krvrand.exe in a console of its own, as Explorer starts it; Enter is
#                         pressed once it asks. TEXT is looked for with blanks taken out.
#   cmd-console           krvrand.exe run by cmd in its console; TEXT as for own-console
#   cmd-line              ARGUMENTS is the rest of a line in a batch file, as cmd reads it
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
    "chd|chd|windows-words|1|Writing a CHD needs chdman.exe beside krvrand.exe or on PATH; or choose --ppf or --output NEW.cue.|randomize --image s.chd --data data --seed 15"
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
    # Names outside ASCII for a patch and for a new image's folder.
    "accent|accent|krvrand|0|Patch: Körvane.ppf|randomize --image s.bin --ppf Körvane.ppf --seed 12 --moves rank"
    "accent|accent|krvrand|0|New image: é/x.bin|randomize --image s.bin --output é/x.bin --seed 12 --moves rank"
    # A CHD changed in place: the job lets go of the CHD before the new one takes its name.
    "chdplace|chd_accent|krvrand|0|Format: CHD, codecs|info --image Körvane.chd"
    "chdplace|chd_accent|krvrand|0|records written|export --image Körvane.chd --data data"
    "chdplace|chd_accent|chdman|0|Checksum:|randomize --image Körvane.chd --data data --seed 17 --moves rank"
    "chdplace|chd_accent|chdman|0|New image: Kopie.chd|randomize --image Körvane.chd --output Kopie.chd --seed 18"
    "chdplace|chd_accent|held-read:Körvane.chd|1|The file \"Körvane.chd\" is open in another program; close it and run again.|randomize --image Körvane.chd --data data --seed 19"
    # Files another program holds open: an emulator on the image (reading it still works), an
    # editor on a data file, on a test file (the test folder stays as the last test left it)
    # and on the patch (its rename is tried for a second, then refused).
    "held|raw|krvrand|0|records written|export --image s.bin --data data"
    "held|raw|krvrand|0|Checksum:|test --data data --seed 11"
    "held|raw|krvrand|0|Patch: s.ppf|randomize --image s.bin --ppf s.ppf --seed 2"
    "held|raw|held-read:s.bin|0|Check: passed|info --image s.bin"
    "held|raw|held-read:s.bin|1|The file \"s.bin\" is open in another program; close it and run again.|randomize --image s.bin --data data --seed 1"
    "held|raw|held-none:data/WAZADATA.BIN|1|The file \"data/WAZADATA.BIN\" is open in another program|randomize --image s.bin --data data --seed 1"
    "held|raw|held-nodelete:data_test/VEXLNGDT.BIN|1|The file \"data_test/VEXLNGDT.BIN\" is open in another program|test --data data --seed 12"
    "held|raw|held-nodelete:s.ppf|1|The file \"s.ppf\" is open in another program|randomize --image s.bin --ppf s.ppf --seed 3"
    "held|raw|krvrand|0|Checksum:|test --data data --seed 12"
    # Without Resources/: the job says which file it missed and what that changes.
    "bare|raw|krvrand|0|records written|export --image s.bin --data data"
    "bare|raw|bare|0|Note: chaos_model.config was not found (looked in: |randomize --image s.bin --data data --seed 5 --models chaos --moves rank"
    "bare|raw|bare|0|Note: exception_skill.config was not found|test --data data --seed 5 --tech-effects"
    "bare|raw|bare|0|Note: chaos_model.config was not found (looked in: cfg/chaos_model.config)|test --data data --seed 5 --models chaos --config-dir cfg"
    # The download: its krvrand.exe finds its Resources\ (no note) and gives Linux's bytes.
    "zip|raw|zipped|0|Checksum:|randomize --image s.bin --output z.bin --seed 40 --models chaos --moves rank"
    # Cue sheets from other machines: their FILE found by its last part beside the sheet.
    "cuepaths|cue_paths|krvrand|0|Format: cue sheet -> tracks/K.bin|info --image backslash.cue"
    "cuepaths|cue_paths|krvrand|0|Format: cue sheet -> tracks/K.bin|info --image tracks/drive.cue"
    "cuepaths|cue_paths|krvrand|0|Format: cue sheet -> tracks/K.bin|info --image tracks/home.cue"
    "cuepaths|cue_paths|krvrand|0|New image: new.cue|randomize --image backslash.cue --output new.cue --seed 9"
    # cmd keeps the quote after a folder's last backslash: the rest of the line joins the path.
    'cmdquote|raw|cmd-line|2|the value of --data runs on into the rest of the line|test --data "DATA FILE\" --seed 1'
    "cmdquote|raw|krvrand|2|runs on into the rest of the line (DATA FILE\" --seed 1)|test --data 'DATA FILE\" --seed 1'"
    # A console: names outside ASCII as they are, on standard output and error.
    "console|unicode|cmd-console|0|Image: $unicode_folder/Spiel ü.bin|info --image '$unicode_folder/Spiel ü.bin'"
    "console|unicode|cmd-console|1|Cannot open the file: nicht da ü.bin|info --image 'nicht da ü.bin'"
    "console|unicode|cmd-console|2|unknown command \"$unicode_folder/Spiel ü.bin\"|'$unicode_folder/Spiel ü.bin'"
    # Started from Explorer: how to use it, or an image dropped on it; either waits for Enter.
    "console|unicode|own-console|0|run it from a command prompt (cmd)|"
    "console|unicode|own-console|0|Format: raw 2352-byte sectors|'$unicode_folder/Spiel ü.bin'"
    "console|unicode|own-console|1|Cannot open the file: nicht da ü.bin|info --image 'nicht da ü.bin'"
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
    words=()
    [ "$how" = cmd-line ] || eval "words=($arguments)"
    # A side that could not run leaves no status: it fails instead of passing on the last case's.
    rm -f "$work/linux.status" "$work/windows.status"
    # Windows alone runs the cases that only Windows has; Linux then stands as it was.
    both_sides=1
    case $how in
        held-*) [ "$status" = 0 ] || both_sides=0 ;;
        own-console | cmd-console | cmd-line) both_sides=0 ;;
    esac
    if [ "$both_sides" = 0 ]; then
        echo "$status" >"$work/linux.status"
        : >"$work/linux.out"
        : >"$work/linux.err"
    fi
    case $how in
        krvrand | krv-sample)
            run_linux "$linux_dir" "$how" "${words[@]}"
            run_windows "$windows_dir" "$how" "${words[@]}"
            ;;
        windows-words)
            run_linux "$linux_dir" krvrand "${words[@]}"
            run_windows "$windows_dir" krvrand "${words[@]}"
            cp "$work/windows.out" "$work/linux.out"
            cp "$work/windows.err" "$work/linux.err"
            ;;
        chdman)
            (linux_path=/usr/bin:/bin && run_linux "$linux_dir" krvrand "${words[@]}")
            run_windows_from "$work/chdman-bin" "$windows_dir" krvrand "${words[@]}"
            ;;
        bare)
            (linux_bin=$work/bare && run_linux "$linux_dir" krvrand "${words[@]}")
            run_windows_from "$work/bare" "$windows_dir" krvrand "${words[@]}"
            # The log names the places looked in, as the system writes paths.
            as_linux_paths "$windows_dir/krv_randomizer.log"
            ;;
        zipped)
            run_linux "$linux_dir" krvrand "${words[@]}"
            run_windows_from "$work/zip" "$windows_dir" krvrand "${words[@]}"
            ;;
        held-*)
            hold=${how#held-}
            [ "$both_sides" = 1 ] && run_linux "$linux_dir" krvrand "${words[@]}"
            if start_holder "$windows_dir" "${hold%%:*}" "${hold#*:}"; then
                run_windows_from "$work/chdman-bin" "$windows_dir" krvrand "${words[@]}"
            else
                fail "could not hold ${hold#*:}"
            fi
            stop_holder
            ;;
        own-console | cmd-console)
            run_on_console "${how%-console}" "$windows_dir" "${words[@]}"
            # Blanks are not there to compare: the console moves its cursor instead.
            text=${text// /}
            ;;
        cmd-line)
            run_cmd_line "$windows_dir" "$arguments"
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
    if [ "$both_sides" = 0 ]; then
        cp "$work/windows.out" "$work/linux.out"
        cp "$work/windows.err" "$work/linux.err"
    fi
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
