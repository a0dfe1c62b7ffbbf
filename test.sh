#!/usr/bin/env bash
# Builds Juice Storm and runs every test, the browser build's in Chromium too, then builds the
# Debian package and plays it unpacked. Installs missing Debian packages first.
# With CI=true warnings are errors and the tests run again under AddressSanitizer and
# UndefinedBehaviorSanitizer, followed by short fuzzing runs.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/deps.sh
jobs=$(nproc)
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

run_preset() {
    local preset="$1"
    cmake --preset "$preset" -DJS_WERROR="$werror" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
}

if [[ "${CI:-}" == "true" ]]; then
    # Every C++ file is in the repository's format.
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
fi
run_preset debug
# The browser build, played in headless Chromium with the debug build's assets.
JS_WERROR="$werror" scripts/web-tests.sh build/debug
# The release build's Debian package: built, validated, unpacked and played with the build tree
# moved away. Builds the whole release tree (the simulator and the benchmarks too).
JS_WERROR="$werror" JOBS="$jobs" scripts/package-test.sh
if [[ "${CI:-}" == "true" ]]; then
    run_preset asan
    if [[ -x tests/fuzz/run-fuzzers.sh ]]; then
        tests/fuzz/run-fuzzers.sh "${FUZZ_SECONDS:-20}"
    fi
fi
