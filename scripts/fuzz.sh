#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a while over its seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TESSARO_FUZZ_BUILD_DIR:-$root/build/fuzz}
seconds=${1:-60}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESSARO_FUZZ=ON -DTESSARO_SANITIZE=ON -DTESSARO_BENCHMARKS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target ReplyFuzzer

# Findings and the grown corpus stay in the build dir; the seeds in fuzz/corpus are never touched.
work="$build/fuzz-run"
mkdir -p "$work/corpus" "$work/artifacts"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/bin/ReplyFuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus"
