#!/bin/sh
# A real desktop session under Xvfb, recorded; the simulator must replay it to the same final
# state, and must refuse the same recording when it claims another version. A bot's game recorded
# by the simulator, watched in the desktop window, must end on the screen in the recorded state.
# usage: record_replay.sh DESKTOP SIM ASSETS WORKDIR
set -u
desktop=$1 sim=$2 assets=$3 dir=$4
rm -rf "$dir" && mkdir -p "$dir"
# The desktop's own leak check is the desktop smoke test's (it knows the GL driver's leftovers);
# here only the replay is checked for leaks.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    env SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$desktop" --assets "$assets" --data-dir "$dir/data" --seed 5 --level 2 \
    --smoke-test --smoke-frames 240 --record "$dir/game.rec" || { echo "the desktop session failed"; exit 1; }
"$sim" --assets "$assets" --replay "$dir/game.rec" --out "$dir/replay.dump" \
    || { echo "the replay did not reach the recorded state"; exit 1; }
grep -q '"scene":"LayerGamePlay"' "$dir/replay.dump" || { echo "the replay shows no gameplay"; exit 1; }
# Letterboxed in a window of another shape, the drag maps through the bars; the replay must too.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    env SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$desktop" --assets "$assets" --data-dir "$dir/data2" --seed 5 --level 2 --size 1000x720 \
    --letterbox --smoke-test --smoke-frames 240 --record "$dir/boxed.rec" \
    || { echo "the letterboxed desktop session failed"; exit 1; }
grep -q '"fit":"letterbox"' "$dir/boxed.rec" || { echo "the recording does not say it was letterboxed"; exit 1; }
"$sim" --assets "$assets" --replay "$dir/boxed.rec" --out "$dir/boxed.dump" \
    || { echo "the letterboxed replay did not reach the recorded state"; exit 1; }
sed '1s/"version":1/"version":2/' "$dir/game.rec" > "$dir/other.rec"
"$sim" --assets "$assets" --replay "$dir/other.rec" > /dev/null 2> "$dir/other.err"
status=$?
[ "$status" -eq 1 ] || { echo "a recording of another version gave status $status"; exit 1; }
grep -q "version 2; this simulator plays version 1" "$dir/other.err" || { cat "$dir/other.err"; exit 1; }
"$sim" --assets "$assets" --bot --skill 0.9 --level 6 --seed 3 --seconds 6 --record "$dir/bot.rec" \
    > /dev/null || { echo "the bot's game was not recorded"; exit 1; }
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    env SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$desktop" --assets "$assets" --data-dir "$dir/data3" --no-vsync --replay "$dir/bot.rec" \
    2> "$dir/watch.err" || { cat "$dir/watch.err"; echo "watching the bot's game failed"; exit 1; }
grep -q "the game ended in the recorded state" "$dir/watch.err" ||
    { cat "$dir/watch.err"; echo "the watched game left the recorded one"; exit 1; }
grep -q "replayed 360 of 360 frames" "$dir/watch.err" || { cat "$dir/watch.err"; exit 1; }
echo "3 passed, 0 failed"
