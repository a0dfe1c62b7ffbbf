#!/usr/bin/env bash
# Starts the built game from a build folder. Until the desktop window exists, this runs the
# headless engine demo and says so.
set -euo pipefail
build="$1"; shift
if [[ -x "$build/hosts/desktop/juicestorm" ]]; then
    exec "$build/hosts/desktop/juicestorm" "$@"
fi
echo "The desktop window is not built yet; running the headless engine demo instead."
exec "$build/hosts/demo/juicestorm-demo" "$@"
