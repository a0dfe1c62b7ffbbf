#!/bin/sh
# The simulator's video export: one-minute clips of the auto-player on level 1 (a bot game and
# its recording replayed), written at each size and container, timed from the start of the
# process to the finished file. Prints a table: the clip, its frames, the seconds the export took,
# the frames a second, and the clip's length against that time (above 1 is faster than real time).
# What the time holds: starting the game and the offscreen context, playing and drawing every
# frame, converting and encoding the pictures, mixing and encoding the sound, writing the file.
# usage: bench/video_export.sh [BUILD_DIR]     (default build/release; about two minutes)
set -eu
build=${1:-build/release}
sim="$build/juicestorm-sim"
[ -x "$sim" ] || { echo "video_export: no $sim (build the release preset first)" >&2; exit 2; }
work=$(mktemp -d /tmp/juicestorm-video-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$sim" --bot --level 1 --seed 3 --seconds 60 --record "$work/game.rec" >/dev/null
printf '| clip | frames | seconds | frames a second | clip / time |\n|---|---|---|---|---|\n'
run() {
    name=$1
    shift
    start=$(date +%s.%N)
    "$sim" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s.%N)
    frames=$(tr '\r' '\n' <"$work/err" | sed -n 's/.*, \([0-9][0-9]*\) frames in .*/\1/p' | tail -n 1)
    echo "$name $frames $start $end" | awk '{ t = $4 - $3; printf "| %s | %d | %.1f | %.1f | %.2f |\n", $1, $2, t, $2 / t, $2 / 60 / t }'
}
run "bot-1280x720.mp4" --bot --level 1 --seed 3 --seconds 60 --video "$work/a.mp4"
run "replay-1280x720.mp4" --replay "$work/game.rec" --video "$work/b.mp4"
run "replay-1280x720.webm" --replay "$work/game.rec" --video "$work/c.webm"
run "replay-640x360.mp4" --replay "$work/game.rec" --video "$work/d.mp4" --video-size 640x360
