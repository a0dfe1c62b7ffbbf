#!/usr/bin/env bash
# Builds Juice Storm (release) and starts it; with --web, serves the browser version instead.
# Installs missing Debian packages first. Only what the game needs is built: the desktop program
# and its assets (and, without a display, the simulator the game then points to); ./test.sh
# builds the rest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
cmake --preset release >/dev/null
if [[ "${1:-}" == "--web" ]]; then
    # The browser version, served on 127.0.0.1 only: --web [--port N]. Its assets come from the
    # native build.
    shift
    cmake --build --preset release --target assets
    cmake --preset web -DJS_WEB_ASSET_DIR="$PWD/build/release/assets" >/dev/null
    cmake --build --preset web
    exec node hosts/web/serve.mjs build/web/site "$@"
fi
targets=(juicestorm-desktop assets)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then targets+=(juicestorm-sim); fi
cmake --build --preset release --target "${targets[@]}"
exec scripts/start-game.sh build/release "$@"
