#!/bin/sh
# Cold start of the desktop game: from main() to its first frame on the screen, with the six
# sheets loaded and sound on, over several runs a second apart (back-to-back starts measure the
# machine cleaning up after the last one). Prints the median, the fastest and the slowest run of
# the whole start and of each of its steps, in milliseconds. The time before main(), the system
# loading the program and its libraries, is the last row: a run of --help from exec to exit.
# usage: bench/cold_start.sh [BUILD_DIR] [RUNS]     (default build/release, 15 runs)
# Without a display it runs itself again under xvfb-run.
set -eu
build=${1:-build/release}
runs=${2:-15}
game="$build/juicestorm"
[ -x "$game" ] || { echo "cold_start: no game at $game (build the release preset first)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "cold_start: no display and no xvfb-run" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build" "$runs"
fi
data=$(mktemp -d)
lines=$(mktemp)
trap 'rm -rf "$data" "$lines"' EXIT
i=0
while [ "$i" -lt "$runs" ]; do
    sleep 1
    "$game" --data-dir "$data" --smoke-test --smoke-frames 60 2>&1 >/dev/null |
        grep 'first frame shown' >>"$lines" || { echo "cold_start: run $i failed" >&2; exit 1; }
    start=$(date +%s%N)
    "$game" --help >/dev/null
    end=$(date +%s%N)
    ms=$(awk -v ns="$((end - start))" 'BEGIN { printf "%.1f", ns / 1e6 }')
    echo "first frame shown 0 ms after start (load and --help $ms)" >>"$lines"
    i=$((i + 1))
done
# "first frame shown 97 ms after start (SDL video 6.3, window 36.9, ...)" into name/value rows.
sed -e 's/.*first frame shown \([0-9.]*\) ms after start (\(.*\))/whole start \1, \2/' \
    -e 's/, /\n/g' "$lines" |
    awk '{ v = $NF; $NF = ""; sub(/ $/, ""); print $0 "\t" v }' |
    sort -t "$(printf '\t')" -k1,1 -k2,2n |
    awk -F '\t' -v runs="$runs" '
        $1 == "whole start" && $2 == 0 { next }
        { name[NR] = $1; value[NR] = $2 }
        END {
            printf "%-18s %8s %8s %8s   (ms, %d runs)\n", "step", "median", "min", "max", runs
            order = "whole start|SDL video|window|context|renderer|settings and sound|read-ahead wait|launch|first frame|load and --help"
            n = split(order, steps, "|")
            for (s = 1; s <= n; ++s) {
                k = 0
                for (r = 1; r <= NR; ++r) if (name[r] == steps[s]) v[++k] = value[r]
                if (k == 0) continue
                med = (k % 2) ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
                printf "%-18s %8.1f %8.1f %8.1f\n", steps[s], med, v[1], v[k]
            }
        }'
