#!/usr/bin/env bash
# The desktop window's frame against SFML 2.5 and LÖVE 11 on the same scene (bench/window/scene.h):
# each program opens a real 1280 x 720 window under Xvfb, vsync off, presents every frame, and
# reports its main thread's CPU time per frame. The programs run interleaved, one fresh process
# each, ROUNDS times; the table gives the medians and the ratio of ours to the best peer. Every
# side filters bilinearly and blends alpha. The whole table is run again on 2 cores (taskset -c 0,1,
# LP_NUM_THREADS=2 unless PAIR and DRIVER_THREADS say otherwise) unless CORES says which to run
# ("all", "2" or "all 2").
#
# usage: bench/window.sh [BUILD_DIR]      (default build/release; build the release preset first)
#   ROUNDS=6 FRAMES=300 WARMUP=60 CORES="all 2" PAIR=0,1 DRIVER_THREADS=2 RESULTS=runs.txt \
#   bench/window.sh
# RESULTS=FILE keeps every run's line (core set, scene, program, figures) for per-round ratios.
# PAIR names the two cores of the 2-core runs. DRIVER_THREADS=2 runs every program there with two
# of Mesa's raster threads, the driver's own choice on two cores; DRIVER_THREADS=own leaves each
# program its own (the game asks for twice its cores on a machine of few).
# Installs bench/packages.txt (the peers and Xvfb) when they are missing.
# The game keeps up to 256 MiB of free heap top (mallopt(M_TRIM_THRESHOLD) in the SDL window), so
# glibc does not trim and fault the heap in again every frame; the peers run with the same setting
# through MALLOC_TRIM_THRESHOLD_, so the comparison is of drawing and not of the allocator.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build=${1:-build/release}
rounds=${ROUNDS:-6}
frames=${FRAMES:-300}
warmup=${WARMUP:-60}
cores=${CORES:-all 2}
pair=${PAIR:-0,1}
driver_threads=${DRIVER_THREADS:-2}
ours="$build/bench/bench_window"
[[ -x "$ours" ]] || { echo "window.sh: no $ours (build the release preset first)" >&2; exit 2; }

"$here/../scripts/deps.sh" "$here/packages.txt"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
c++ -O2 -std=c++17 -I"$here/window" "$here/peers/sfml_scene.cpp" -o "$work/sfml_scene" \
    $(pkg-config --cflags --libs sfml-graphics)

# A display of our own, so nothing else draws meanwhile.
display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
export DISPLAY=":$display"

scenes=("0" "1000" "10000" "10000 --tiny")
names=("empty frame (N = 0)" "1,000 sprites" "10,000 sprites" "tiny 10,000 (4-9 px)")
programs=(ours sfml love)
run() {  # program, scene arguments, core set
    local prefix=(env MALLOC_TRIM_THRESHOLD_=$((256 << 20)))
    if [[ "$3" == 2 ]]; then
        [[ "$driver_threads" == own ]] || prefix+=(LP_NUM_THREADS="$driver_threads")
        prefix+=(taskset -c "$pair")
    fi
    local args=($2 --frames "$frames" --warmup "$warmup")
    case "$1" in
        ours) "${prefix[@]}" "$ours" "${args[@]}" 2>/dev/null ;;
        sfml) "${prefix[@]}" "$work/sfml_scene" "${args[@]}" 2>/dev/null ;;
        love) "${prefix[@]}" love "$here/peers/love" "${args[@]}" 2>/dev/null ;;
    esac | grep '^cpu_ms' || echo "cpu_ms nan wall_ms nan rss_mib nan"
}

results="$work/results"
: >"$results"
for set in $cores; do
    for ((r = 1; r <= rounds; ++r)); do
        for s in "${!scenes[@]}"; do
            for p in "${programs[@]}"; do
                echo "$set $s $p $(run "$p" "${scenes[$s]}" "$set")" >>"$results"
            done
        done
        echo "window.sh: cores $set, round $r of $rounds done" >&2
    done
done

[[ -n "${RESULTS:-}" ]] && cp "$results" "$RESULTS"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for set in $cores; do
    threads_label=$([[ "$driver_threads" == own ]] && echo "each program's own raster threads" || echo "LP_NUM_THREADS=$driver_threads")
    label=$([[ "$set" == 2 ]] && echo "2 cores (taskset -c $pair, $threads_label)" || echo "all $(nproc) cores")
    echo
    echo "Main-thread CPU per frame, ms, median of $rounds, $label; $frames frames after $warmup"
    printf "%-22s %9s %9s %9s %12s %12s %14s\n" scene "ours" "SFML 2.5" "LÖVE 11" "ours/SFML" "ours/LÖVE" "ours/best peer"
    for s in "${!scenes[@]}"; do
        declare -A m=()
        for p in "${programs[@]}"; do
            m[$p]=$(awk -v set="$set" -v s="$s" -v p="$p" '$1 == set && $2 == s && $3 == p { print $5 }' "$results" | median)
        done
        awk -v n="${names[$s]}" -v o="${m[ours]}" -v f="${m[sfml]}" -v l="${m[love]}" 'BEGIN {
            best = (f < l) ? f : l
            printf "%-22s %9.2f %9.2f %9.2f %12.2f %12.2f %14.2f\n", n, o, f, l, o / f, o / l, o / best }'
    done
    echo "Wall time per frame, ms (median; llvmpipe's fill and the present included)"
    for s in "${!scenes[@]}"; do
        line=$(printf "%-22s" "${names[$s]}")
        for p in "${programs[@]}"; do
            line+=$(printf " %9.2f" "$(awk -v set="$set" -v s="$s" -v p="$p" '$1 == set && $2 == s && $3 == p { print $7 }' "$results" | median)")
        done
        echo "$line"
    done
done
echo
echo "Peak RSS of each program on the tiny 10,000, MiB (median): $(for p in "${programs[@]}"; do
    printf "%s %s  " "$p" "$(awk -v s=3 -v p="$p" '$2 == s && $3 == p { print $9 }' "$results" | median)"; done)"
