#!/bin/sh
# Ctrl-C (SIGINT) or a kill (SIGTERM) during a recorded desktop session ends it as closing the
# window does: the recording ends on its last whole frame and replays, and the settings are on
# disk, free for the next start. So does another program destroying the window outright with no
# window manager about (CLOSE: `xdotool windowclose`), which once ended the game on an X error.
# usage: signal_stop.sh DESKTOP SIM ASSETS WORKDIR
set -u
desktop=$1 sim=$2 assets=$3 dir=$4
rm -rf "$dir" && mkdir -p "$dir"
session() {
    # One session under its own Xvfb: once its first frame is shown and a moment of play has
    # been recorded, it gets signal $1 (or its window is destroyed, for CLOSE).
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
        "$1" --assets "$2" --data-dir "$3/data" --seed 3 --record "$3/game.rec" 2> "$3/err" &
        pid=$!
        i=0
        until grep -q "first frame shown" "$3/err"; do
            i=$((i + 1)); [ $i -gt 600 ] && { kill -9 $pid; exit 3; }
            sleep 0.1
        done
        sleep 0.5
        if [ "$4" = CLOSE ]; then
            for w in $(xdotool search --pid $pid --name "Juice Storm"); do xdotool windowclose $w; done
        else
            kill -$4 $pid
        fi
        # A game that does not stop is ended, and fails, rather than hanging the suite.
        ( sleep 20; kill -9 $pid 2> /dev/null ) &
        wait $pid' session "$desktop" "$assets" "$dir/$1" "$1"
}
failed=0
for sig in INT TERM CLOSE; do
    mkdir -p "$dir/$sig"
    session $sig
    status=$?
    if [ $status -ne 0 ]; then echo "SIG$sig: the game ended with status $status"; failed=1; continue; fi
    tail -n 1 "$dir/$sig/game.rec" | grep -q '^{"end":true,"frames":[1-9]' \
        || { echo "SIG$sig: the recording does not end after its frames"; failed=1; }
    "$sim" --assets "$assets" --replay "$dir/$sig/game.rec" --out /dev/null \
        || { echo "SIG$sig: the recording does not replay"; failed=1; }
    [ -s "$dir/$sig/data/settings.store" ] || { echo "SIG$sig: no settings saved"; failed=1; }
done
[ $failed -eq 0 ] && echo "3 passed, 0 failed"
exit $failed
