#!/bin/sh
# A second copy of the game started on the same settings while the first runs says that it waits
# for another running copy, and Ctrl-C (SIGINT) or a kill (SIGTERM) ends it at once, before it
# opens a window; the first copy plays on and ends cleanly.
# usage: lock_wait_signal.sh DESKTOP ASSETS WORKDIR
set -u
desktop=$1 assets=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir"
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
    desktop=$1 assets=$2 dir=$3
    # Waits up to 60 s for a line in a file; false when it never comes.
    await() {
        i=0
        until grep -q "$2" "$1" 2> /dev/null; do
            i=$((i + 1)); [ $i -gt 600 ] && return 1
            sleep 0.1
        done
    }
    "$desktop" --assets "$assets" --data-dir "$dir/data" --seed 3 2> "$dir/first.err" &
    first=$!
    await "$dir/first.err" "first frame shown" || { echo "the first copy did not start"; kill -9 $first; exit 1; }
    failed=0
    for sig in INT TERM; do
        "$desktop" --assets "$assets" --data-dir "$dir/data" --seed 3 2> "$dir/$sig.err" &
        second=$!
        if ! await "$dir/$sig.err" "waiting for it to close"; then
            echo "SIG$sig: the second copy did not say that it waits"; cat "$dir/$sig.err"
            kill -9 $second; failed=1; continue
        fi
        grep -q "another running copy of the game (process $first)" "$dir/$sig.err" \
            || { echo "SIG$sig: the message does not name the running copy"; failed=1; }
        kill -$sig $second
        # At once: well before this watchdog, which fails the test rather than hanging it.
        ( sleep 10; kill -9 $second 2> /dev/null ) &
        watchdog=$!
        wait $second
        status=$?
        kill $watchdog 2> /dev/null
        case $sig in INT) want=130 ;; TERM) want=143 ;; esac
        [ $status -eq $want ] || { echo "SIG$sig: the waiting copy ended with status $status, not $want"; failed=1; }
        if grep -q "first frame shown" "$dir/$sig.err"; then
            echo "SIG$sig: the waiting copy opened a window"; failed=1
        fi
    done
    kill -TERM $first
    wait $first || { echo "the first copy did not end cleanly"; failed=1; }
    [ $failed -eq 0 ] && echo "2 passed, 0 failed"
    exit $failed' session "$desktop" "$assets" "$dir"
