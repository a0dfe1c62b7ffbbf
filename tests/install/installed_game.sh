#!/usr/bin/env bash
# Plays an installed copy of the desktop game from a place it was moved to, so nothing of the
# build tree can stand in for it: installs the build into a temporary prefix (or unpacks a .deb
# there), moves that prefix, and runs the moved program's smoke test under Xvfb.
#   tests/install/installed_game.sh BUILD_DIR            (cmake --install)
#   tests/install/installed_game.sh --deb FILE.deb       (dpkg -x)
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/juicestorm-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [[ "${1:-}" == "--deb" ]]; then
    dpkg -x "$2" "$work/root"
else
    cmake --install "$1" --prefix "$work/root/usr" >/dev/null
fi
mv "$work/root" "$work/moved"
game="$work/moved/usr/games/juicestorm"
[[ -x "$game" ]] || { echo "no program at $game"; exit 1; }
"$game" --version
# Nothing but the moved copy: no XDG_DATA_DIRS to fall back on, settings in the work folder.
env -u XDG_DATA_DIRS xvfb-run -a -s "-screen 0 1280x720x24" \
    env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_DIRS=/nonexistent \
    "$game" --smoke-test="$work/shot.png" --data-dir "$work/data" 2>&1 | tee "$work/log"
grep -q "smoke test passed" "$work/log"
[[ -s "$work/shot.png" ]]
if [[ -n "${JS_INSTALLED_SHOT:-}" ]]; then cp "$work/shot.png" "$JS_INSTALLED_SHOT"; fi
echo "the installed game played from $work/moved"
