#!/usr/bin/env bash
# The run command: installs packages, builds the program in Release and starts it. Arguments go to the
# program. The program keeps its settings and logs in TESSARO_HOME when set, else beside the executable.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TESSARO_BUILD_DIR:-$root/build/run}

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target Ordwick TessaroResources

exec "$build/bin/Ordwick" "$@"
