#!/usr/bin/env bash
# Builds the browser version with the assets of a native build folder and plays it in headless
# Chromium (tests/web). Installs the npm packages of tests/web when they are missing.
#   scripts/web-tests.sh build/debug
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
native="${1:-build/debug}"
werror="${JS_WERROR:-OFF}"
if ! command -v npm >/dev/null; then
    # Debian's npm; a Node.js from elsewhere brings its own.
    if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm
fi
cmake --preset web -DJS_WEB_ASSET_DIR="$PWD/$native/assets" -DJS_WERROR="$werror" >/dev/null
cmake --build --preset web -j "$(nproc)"
if [[ ! -d tests/web/node_modules/playwright-core ]]; then
    (cd tests/web && npm ci --no-audit --no-fund)
fi
# The desktop's cold start in the same run, for comparison with the page's first frame.
cold=()
if [[ -x "$native/juicestorm" ]] && command -v xvfb-run >/dev/null; then
    ms=$(timeout 120 xvfb-run -a "$native/juicestorm" --mute --smoke-test 2>&1 |
         sed -n 's/.*first frame shown \([0-9]*\) ms after start.*/\1/p' | head -1 || true)
    [[ -n "$ms" ]] && cold=(--native-cold-start-ms "$ms")
fi
# The golden script, played by the native simulator and by the page, must end in one state.
node tests/web/run.mjs build/web/site "${cold[@]}" --native-sim "$native/juicestorm-sim"
