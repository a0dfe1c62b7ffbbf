#!/usr/bin/env bash
# Builds Juice Storm (release) and starts it. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec scripts/start-game.sh build/release "$@"
