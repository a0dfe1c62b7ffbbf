#!/usr/bin/env bash
# Builds Juice Storm (release) and starts it; with --web, serves the browser version instead. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [[ "${1:-}" == "--web" ]]; then
    # The browser version, served on 127.0.0.1 only: --web [--port N].
    shift
    cmake --preset web -DJS_WEB_ASSET_DIR="$PWD/build/release/assets" >/dev/null
    cmake --build --preset web
    exec node hosts/web/serve.mjs build/web/site "$@"
fi
exec scripts/start-game.sh build/release "$@"
