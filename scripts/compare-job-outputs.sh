#!/bin/bash
# compare-job-outputs.sh BEFORE_BIN AFTER_BIN WORK: runs krvrand randomize and test of two builds
# (folders holding krvrand and krv-sample) with many option combinations and seeds on one
# krv-sample image, and compares images, data files, logs, spoilers and outputs with cmp; then
# every image form with every output, export and import. For changes that must keep every job's
# bytes and logs. WORK is emptied first. Both builds read the
# configuration files of assets/config (--config-dir), whatever lies next to them.
set -u
before=$(realpath "$1"); after=$(realpath "$2"); work=$(realpath -m "$3")
config=$(realpath "$(dirname "$0")/../assets/config")
rm -rf "$work"; mkdir -p "$work"
"$before/krv-sample" "$work/sample.bin" >/dev/null || exit 1
mkdir -p "$work/data"; "$before/krvrand" export --image "$work/sample.bin" --data "$work/data" >/dev/null || exit 1
models=(no random type chaos)
moves=(no any rank)
creatures=(any rank)
innate=(no rank chaos)
evolutions=(no rank chaos)
safety=(vanilla alternative off)
runs=0; same=0; differ=0; files=0
run_one() {  # bin dir, out dir, command, args...
    local bin=$1 out=$2 command=$3; shift 3
    mkdir -p "$out"
    cp "$work/sample.bin" "$out/image.bin"; cp -r "$work/data" "$out/data"
    (cd "$out" && if [ "$command" = randomize ]; then
        "$bin/krvrand" randomize --image image.bin --data data --log log.txt --spoiler spoiler.txt --config-dir "$config" "$@"
     else
        "$bin/krvrand" test --data data --log log.txt --spoiler spoiler.txt --config-dir "$config" "$@"
     fi >stdout.txt 2>stderr.txt; echo $? > exit.txt)
}
i=0
for m in "${models[@]}"; do for mv in "${moves[@]}"; do for c in "${creatures[@]}"; do
for n in "${innate[@]}"; do for e in "${evolutions[@]}"; do
    i=$((i+1))
    s=${safety[$((i % 3))]}
    args=(--models "$m" --moves "$mv" --creatures "$c" --innate "$n" --evolutions "$e" --safety "$s" --seed $((i * 7919 + 13)))
    (( i % 2 )) && args+=(--uncatchable)
    (( i % 3 == 0 )) && args+=(--tech-effects)
    (( i % 5 < 2 )) && args+=(--domain-music)
    (( i % 4 == 1 )) && args+=(--multiplier $(( (i * 37) % 70000 )))
    for command in randomize test; do
        run_one "$before" "$work/b" "$command" "${args[@]}"
        run_one "$after" "$work/a" "$command" "${args[@]}"
        runs=$((runs+1))
        ok=1
        # The test job writes data_test; compare every file both runs left.
        while IFS= read -r f; do
            files=$((files+1))
            cmp -s "$work/b/$f" "$work/a/$f" || { ok=0; echo "DIFFER: $command ${args[*]}: $f"; }
        done < <(cd "$work/b" && find . -type f | sort)
        [ "$(cd "$work/b" && find . -type f | sort)" = "$(cd "$work/a" && find . -type f | sort)" ] || { ok=0; echo "FILE LIST DIFFERS: ${args[*]}"; }
        if [ $ok = 1 ]; then same=$((same+1)); else differ=$((differ+1)); fi
        rm -rf "$work/a" "$work/b"
    done
done; done; done; done; done
echo "runs: $runs, identical: $same, differing: $differ, files compared: $files"

# Failing jobs: one data file missing; exit code, output, image and folder must match too.
failures=0; failures_same=0
for missing in MODELDT0.BIN WAZADATA.BIN ENEMYSET.BIN DATA4000.BIN VEXLNGDT.BIN; do
  for extra in "" "--uncatchable" "--tech-effects" "--domain-music" "--uncatchable --tech-effects --domain-music"; do
    for command in randomize test; do
      for side in b a; do
        bin=$before; [ $side = a ] && bin=$after
        out=$work/$side; rm -rf "$out"; mkdir -p "$out"
        cp "$work/sample.bin" "$out/image.bin"; cp -r "$work/data" "$out/data"; rm "$out/data/$missing"
        if [ $command = randomize ]; then set -- randomize --image image.bin --data data; else set -- test --data data; fi
        (cd "$out" && "$bin/krvrand" "$@" --seed 5 --log log.txt --config-dir "$config" $extra > stdout.txt 2> stderr.txt; echo $? > exit.txt)
      done
      failures=$((failures+1))
      if diff -r "$work/b" "$work/a" > /dev/null; then failures_same=$((failures_same+1)); else echo "DIFFER: $missing $extra $command"; fi
    done
  done
done
echo "failing runs: $failures, identical: $failures_same"

# Every form with every output, export and import: the pick's folder as each build leaves it
# (new image, patch, exported files, the pick itself) and what each printed.
form_runs=0; form_same=0
make_form() {  # form, folder: writes the form's files with the first build's krv-sample
    local form=$1 folder=$2
    mkdir -p "$folder"
    case $form in
        raw) "$before/krv-sample" "$folder/disc.bin" ;;
        subchannel) "$before/krv-sample" "$folder/disc.bin" --sector-size 2448 ;;
        cue) "$before/krv-sample" "$folder/disc.bin" --multitrack ;;
        split) "$before/krv-sample" "$folder/disc.bin" --split-tracks ;;
        ccd) "$before/krv-sample" "$folder/disc.img" --ccd ;;
        chd) "$before/krv-sample" "$folder/src.bin" --cue &&
             chdman createcd -i "$folder/src.cue" -o "$folder/disc.chd" >/dev/null 2>&1 &&
             rm "$folder/src.bin" "$folder/src.cue" ;;
    esac >/dev/null
}
pick_of() {
    case $1 in raw|subchannel) echo disc.bin ;; cue|split) echo disc.cue ;; ccd) echo disc.ccd ;; chd) echo disc.chd ;; esac
}
new_of() {
    case $1 in raw|subchannel) echo new.bin ;; cue|split) echo new.cue ;; ccd) echo new.ccd ;; chd) echo new.chd ;; esac
}
forms=(raw subchannel cue split ccd)
command -v chdman >/dev/null && forms+=(chd)
for form in "${forms[@]}"; do
  make_form "$form" "$work/form"
  pick=$(pick_of "$form"); new=$(new_of "$form")
  for job in "output" "ppf" "export" "import" "inplace"; do
    for seed in 3 77; do
      for side in b a; do
        bin=$before; [ $side = a ] && bin=$after
        out=$work/$side; rm -rf "$out"; cp -r "$work/form" "$out"; cp -r "$work/data" "$out/data"
        case $job in
          output) set -- randomize --image "$pick" --output "$new" --seed $seed --domain-music --log log.txt --config-dir "$config" ;;
          ppf) set -- randomize --image "$pick" --ppf new.ppf --seed $seed --tech-effects --log log.txt --config-dir "$config" ;;
          export) set -- export --image "$pick" --data exported ;;
          import) set -- import --image "$pick" --data data ;;
          inplace) set -- randomize --image "$pick" --data data --seed $seed --log log.txt --config-dir "$config" ;;
        esac
        (cd "$out" && "$bin/krvrand" "$@" > stdout.txt 2> stderr.txt; echo $? > exit.txt)
      done
      form_runs=$((form_runs+1))
      if diff -r "$work/b" "$work/a" > /dev/null; then form_same=$((form_same+1)); else echo "DIFFER: $form $job seed $seed"; fi
    done
  done
  rm -rf "$work/form"
done
echo "form and output runs: $form_runs, identical: $form_same"
[ "$differ" = 0 ] && [ "$failures" = "$failures_same" ] && [ "$form_runs" = "$form_same" ]
