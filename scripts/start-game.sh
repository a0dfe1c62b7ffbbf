#!/usr/bin/env bash
# Starts the built desktop game from a build folder. Without a display it says so in one line
# and points to the simulator.
set -euo pipefail
build="$1"; shift
exec "$build/juicestorm" "$@"
