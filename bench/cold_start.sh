#!/bin/sh
# Cold start of the desktop game against an SFML 2.5 program doing the same start
# (bench/peers/sfml_cold_start.cpp): from main() to the first frame on the screen, with the
# sheets the first screen draws loaded and sound on, over several runs a second apart
# (back-to-back starts measure the machine cleaning up after the last one), ours then SFML's in
# each. Prints the median, the fastest and the slowest run of each side's start and of its steps,
# in milliseconds. The time before main(), the system loading the program and its libraries, is
# each table's last row: a run of --help from exec to exit. The last table adds the two per run
# (the whole start), and the last line gives ours / SFML of its medians.
# usage: bench/cold_start.sh [BUILD_DIR] [RUNS]     (default build/release, 15 runs)
# Installs SFML and Xvfb (bench/packages.txt) when they are missing; without a display it runs
# itself again under xvfb-run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
runs=${2:-15}
game="$build/juicestorm"
[ -x "$game" ] || { echo "cold_start: no game at $game (build the release preset first)" >&2; exit 2; }
"$here/../scripts/deps.sh" "$here/packages.txt" libsfml-dev xvfb xauth
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build" "$runs"
fi
data=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$data" "$work"' EXIT
rows="$work/rows"
: >"$rows"

# The peer, and the sheets our first screen draws as the PNG files it loads: the ones the game
# reads ahead for a run that starts on the title screen (desktop::readAheadList, the title's
# sheets in sheetsDrawnBy()). They are kept in the game's enciphered container, which SFML cannot
# read, so the build's sheet_to_png writes the same pixels as plain PNGs first.
sheet_to_png="$build/bench/sheet_to_png"
[ -x "$sheet_to_png" ] || { echo "cold_start: no $sheet_to_png (build the release preset first)" >&2; exit 2; }
# shellcheck disable=SC2046 # the flags are words
c++ -O2 -std=c++17 -Wall -Wextra -Werror "$here/peers/sfml_cold_start.cpp" \
    -o "$work/sfml_cold_start" $(pkg-config --cflags --libs sfml-graphics sfml-audio)
peer="$work/sfml_cold_start"
pngs=
for sheet in ktwelcome ktfruits kteffect; do
    "$sheet_to_png" "$build/assets/$sheet.jstx" "$work/$sheet.png"
    pngs="$pngs $work/$sheet.png"
done

# "first frame shown 97 ms after start (SDL video 6.3, window 36.9, ...)" into rows of side, run,
# step and milliseconds.
record() {  # side, run, the line
    echo "$3" |
        sed -e 's/.*first frame shown \([0-9.]*\) ms after start (\(.*\))/whole start \1, \2/' \
            -e 's/, /\n/g' |
        awk -v side="$1" -v run="$2" '{ v = $NF; $NF = ""; sub(/ $/, ""); print side "\t" run "\t" $0 "\t" v }' \
            >>"$rows"
}
record_help() {  # side, run, program: its --help from exec to exit
    start=$(date +%s%N)
    "$3" --help >/dev/null
    end=$(date +%s%N)
    printf '%s\t%s\tload and --help\t%s\n' "$1" "$2" \
        "$(awk -v ns="$((end - start))" 'BEGIN { printf "%.1f", ns / 1e6 }')" >>"$rows"
}

i=1
while [ "$i" -le "$runs" ]; do
    sleep 1
    "$game" --data-dir "$data" --smoke-test --smoke-frames 60 >/dev/null 2>"$work/ours.err" || true
    line=$(grep 'first frame shown' "$work/ours.err") ||
        { cat "$work/ours.err" >&2; echo "cold_start: run $i of the game failed" >&2; exit 1; }
    record ours "$i" "$line"
    record_help ours "$i" "$game"
    sleep 1
    # shellcheck disable=SC2086 # one argument a file
    line=$(MALLOC_TRIM_THRESHOLD_=$((256 << 20)) "$peer" $pngs 2>"$work/sfml.err" | grep 'first frame shown') ||
        { cat "$work/sfml.err" >&2; echo "cold_start: run $i of the SFML program failed" >&2; exit 1; }
    record sfml "$i" "$line"
    record_help sfml "$i" "$peer"
    i=$((i + 1))
done

# Each run's whole start: main() to the first frame plus the load before main().
awk -F '\t' -v OFS='\t' '$3 == "whole start" || $3 == "load and --help" { t[$1 OFS $2] += $4 }
    END { for (k in t) print k, "with the load", t[k] }' "$rows" >"$work/totals"
cat "$rows" "$work/totals" |
    sort -t "$(printf '\t')" -k1,1 -k3,3 -k4,4g |
    awk -F '\t' -v runs="$runs" '
        { k = $1 SUBSEP $3; v[k, ++n[k]] = $4 }
        function median(k,    c) {
            c = n[k]
            return (c % 2) ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2
        }
        function row(side, step, label,    k) {
            k = side SUBSEP step
            if (n[k] == 0) return
            printf "%-20s %8.1f %8.1f %8.1f\n", label, median(k), v[k, 1], v[k, n[k]]
        }
        function table(side, title, order,    steps, count, s) {
            print title
            printf "%-20s %8s %8s %8s   (ms, %d runs)\n", "step", "median", "min", "max", runs
            count = split(order, steps, "|")
            for (s = 1; s <= count; ++s) row(side, steps[s], steps[s])
            print ""
        }
        END {
            table("ours", "Juice Storm (SDL 2, GLES 2), main() to the first frame and its steps",
                  "whole start|SDL video|window|context|renderer|settings and sound|read-ahead wait|launch|first frame|load and --help")
            table("sfml", "SFML 2.5 (bench/peers/sfml_cold_start.cpp), the same start",
                  "whole start|window|pictures read|textures made|sound|first frame|load and --help")
            print "The whole start: main() to the first frame + the load before main() (--help), per run"
            printf "%-20s %8s %8s %8s\n", "", "median", "min", "max"
            row("ours", "with the load", "Juice Storm")
            row("sfml", "with the load", "SFML 2.5")
            printf "ours / SFML of the medians: %.2f (main() to the first frame alone: %.2f)\n",
                median("ours" SUBSEP "with the load") / median("sfml" SUBSEP "with the load"),
                median("ours" SUBSEP "whole start") / median("sfml" SUBSEP "whole start")
        }'
# What the last runs said about their sound devices.
if grep -q 'no sound device' "$work/ours.err"; then
    echo "Juice Storm: $(sed -n 's/.*info: \(no sound device.*\)/\1/p' "$work/ours.err" | head -n 1)"
fi
if grep -q 'sound did not start' "$work/sfml.err"; then
    echo "SFML 2.5: OpenAL opened no sound device; its sound step is the attempt"
fi
