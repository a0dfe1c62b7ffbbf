#!/usr/bin/env bash
# Builds Juice Storm (release) and starts it; with --web, serves the browser version instead.
# Installs missing Debian packages first. Only what the game needs is built: the desktop program,
# its assets and the simulator (which the README's commands and a machine without a display
# use); ./test.sh builds the rest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
if [[ ! -f build/release/build.ninja ]]; then
    echo "The first build takes a minute or two (the game, its assets and the simulator); later" \
         "starts rebuild only what changed."
fi
cmake --preset release >/dev/null
if [[ "${1:-}" == "--web" ]]; then
    # The browser version, served on 127.0.0.1 only: --web [--port N]. Its assets come from the
    # native build.
    shift
    cmake --build --preset release --target assets icons
    if [[ ! -f build/web/build.ninja ]]; then
        echo "The browser version's first build takes another minute or two."
    fi
    cmake --preset web -DJS_WEB_ASSET_DIR="$PWD/build/release/assets" >/dev/null
    cmake --build --preset web
    exec node hosts/web/serve.mjs build/web/site "$@"
fi
# The simulator too, which the README's pictures and a machine without a display use.
targets=(juicestorm-desktop assets juicestorm-sim)
cmake --build --preset release --target "${targets[@]}"
exec scripts/start-game.sh build/release "$@"
