#!/bin/sh
# The desktop game's memory while it is played: games of the auto-player, recorded by the
# simulator, watched through the release build's real window (--replay, vsync off, the recorded
# time steps), with the process's resident memory read from /proc every 20 ms. Prints, for each
# game, the peak (VmHWM, or the highest sample where that is higher), and the resident, anonymous
# and file-backed memory at the sample where the resident memory was highest.
#   level 40     level 40 opened directly, played for 106 s, through the clock to its result
#                screen (a run of `juicestorm --level 40`)
#   from title   the title screen, the theme and level choices, level 1, its result screen and
#                level 2: 75 s of the bot from the start
# usage: bench/memory.sh [BUILD_DIR]     (default build/release; about three minutes)
#   MALLOC_TRIM_THRESHOLD_=BYTES bench/memory.sh   the game keeps glibc's threshold of free heap top
#   instead of its own 256 MiB
# Installs Xvfb (bench/packages.txt) when it is missing; without a display it runs itself again
# under xvfb-run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
game="$build/juicestorm"
sim="$build/juicestorm-sim"
for program in "$game" "$sim"; do
    [ -x "$program" ] || { echo "memory: no $program (build the release preset first)" >&2; exit 2; }
done
"$here/../scripts/deps.sh" "$here/packages.txt" xvfb xauth
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

kib() {  # field of /proc/PID/status, in KiB
    awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status" 2>/dev/null || true
}

# name, then the simulator's options for the game
watch() {
    name=$1
    shift
    "$sim" --assets "$build/assets" --bot --skill 0.9 --seed 1 "$@" --record "$work/game.rec" \
        >/dev/null
    mkdir -p "$work/data"
    "$game" --no-vsync --replay "$work/game.rec" --data-dir "$work/data" >"$work/log" 2>&1 &
    pid=$!
    best=0 anon=0 file=0 hwm=0
    while kill -0 "$pid" 2>/dev/null; do
        rss=$(kib "$pid" VmRSS)
        if [ -n "$rss" ] && [ "$rss" -gt "$best" ]; then
            best=$rss
            anon=$(kib "$pid" RssAnon)
            file=$(kib "$pid" RssFile)
        fi
        h=$(kib "$pid" VmHWM)
        [ -n "$h" ] && hwm=$h
        sleep 0.02
    done
    wait "$pid" || { echo "memory: the replay of $name failed:" >&2; cat "$work/log" >&2; exit 1; }
    grep -q "ended in the recorded state" "$work/log" ||
        { echo "memory: the replay of $name did not end as recorded:" >&2; cat "$work/log" >&2; exit 1; }
    # The kernel moves VmHWM up lazily, so a sample may pass it.
    awk -v n="$name" -v h="$hwm" -v r="$best" -v a="$anon" -v f="$file" 'BEGIN {
        if (r > h) h = r
        printf "| %s | %.1f | %.1f | %.1f | %.1f |\n", n, h / 1024, r / 1024, a / 1024, f / 1024 }'
    rm -rf "$work/data"
}

echo "| Game | Peak, MiB | Highest resident, MiB | of it anonymous | of it file-backed |"
echo "|---|---|---|---|---|"
watch "level 40" --level 40 --seconds 106
watch "from title" --seconds 75
