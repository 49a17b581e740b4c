#!/usr/bin/env bash
# The test command: installs packages, builds with sanitizers, starts a private PostgreSQL cluster,
# runs every test with CTest and returns its status. The cluster is stopped however the run ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TESSARO_BUILD_DIR:-$root/build/test}
jobs=$(nproc)

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARO_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

pgdir="$build/pg"
cleanup() { "$root/scripts/pg-cluster.sh" stop "$pgdir" || true; }
trap cleanup EXIT
"$root/scripts/pg-cluster.sh" start "$pgdir"
set -a
# shellcheck disable=SC1091
. "$pgdir/env"
set +a

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Every distinct statement the tests send is recorded, with the text SQL Server would get for it.
export TESSARO_SQL_RECORD="$build/sql-record"
rm -rf "$TESSARO_SQL_RECORD"

# The fuzz run goes first so that CTest's summary closes the output.
status=0
"$root/scripts/fuzz.sh" 60 || status=$?
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=$?

# The golden SQL Server text and the recorded statements, each parsed with a T-SQL grammar.
/usr/bin/python3 "$root/scripts/tsql-check.py" --golden "$root/tests" --recorded "$TESSARO_SQL_RECORD" \
    --allow "$root/tests/tsql-allow.txt" || status=$?
exit $status
