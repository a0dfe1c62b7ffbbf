#!/usr/bin/env bash
# Builds Juice Storm (release) and starts it. Installs missing Debian packages first. Only what
# the game needs is built: the desktop program and its assets (and, without a display, the
# simulator the game then points to); ./test.sh builds the rest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
cmake --preset release >/dev/null
targets=(juicestorm-desktop assets)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then targets+=(juicestorm-sim); fi
cmake --build --preset release --target "${targets[@]}"
exec scripts/start-game.sh build/release "$@"
