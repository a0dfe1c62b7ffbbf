#!/usr/bin/env bash
# Builds every fuzz target with clang in its own build folder and runs each for N seconds
# (default 20) from a freshly written seed corpus. Exits non-zero when any target crashes.
#   tests/fuzz/run-fuzzers.sh [SECONDS]
# JS_FUZZ_BUILD_DIR overrides the build folder (default build/fuzz under the repository).
set -euo pipefail

seconds="${1:-20}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${JS_FUZZ_BUILD_DIR:-$root/build/fuzz}"

targets=()
for source in "$root"/tests/fuzz/fuzz_*.cpp; do
  [ -e "$source" ] || continue
  name="$(basename "$source" .cpp)"
  targets+=("$name")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in tests/fuzz" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DJS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target js_fuzz_seeds "${targets[@]}"

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
"$build/tests/fuzz/js_fuzz_seeds" "$corpus"

status=0
for name in "${targets[@]}"; do
  mkdir -p "$corpus/$name"
  echo "== $name for ${seconds}s"
  if ! "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$corpus/$name" \
      >"$artifacts/$name.log" 2>&1; then
    echo "run-fuzzers: $name failed; the reproducer is in $artifacts, the log follows" >&2
    tail -n 40 "$artifacts/$name.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$artifacts/$name.log" || true
  fi
done
exit "$status"
