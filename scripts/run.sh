#!/usr/bin/env bash
# The run command: installs the packages, builds the program in Release, starts a private PostgreSQL
# cluster with the demo ERP and local database, writes the demo parameter file into a fresh application
# folder, starts the demo platform and then the program, logged in to the demo account.
#   --no-build   use the build folder as it is (TESSARO_BUILD_DIR, default build/run)
#   --once       end after the first screenshot
# TESSARO_JOBS sets the number of parallel build jobs (default: every processor).
# Without DISPLAY or WAYLAND_DISPLAY the program runs offscreen and writes screenshots of its main window.
# The demo lives in TESSARO_DEMO_DIR (default: the build folder's "demo"), made afresh on every run.
# Everything it starts is stopped, by process id, when it ends, on Ctrl+C and on TERM.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TESSARO_BUILD_DIR:-$root/build/run}
do_build=1
once=0
for arg in "$@"; do
    case "$arg" in
    --no-build) do_build=0 ;;
    --once) once=1 ;;
    *)
        echo "usage: $0 [--no-build] [--once]" >&2
        exit 2
        ;;
    esac
done
mkdir -p "$build"
build=$(cd "$build" && pwd)
# The demo's own cluster, never one named by the caller's environment.
unset TESSARO_PG_HOST TESSARO_PG_PORT TESSARO_PG_SOCKET TESSARO_PG_USER

if [ "$do_build" -eq 1 ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARO_SANITIZE=OFF \
        -DTESSARO_BENCHMARKS=OFF >/dev/null
    cmake --build "$build" -j "${TESSARO_JOBS:-$(nproc)}" --target Ordwick TessaroResources DemoPlatform TessaroSetup
fi
bin="$build/bin"
for program in Ordwick DemoPlatform TessaroSetup; do
    [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program is missing (build first)" >&2; exit 1; }
done

# The demo starts from nothing each time, inside the build folder.
demo=${TESSARO_DEMO_DIR:-$build/demo}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
home="$demo/home"
shots="$demo/screenshots"
pgdir="$demo/pg"
platform_pid=""
program_pid=""
cluster_started=0

stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    # The program logs out and stops its tasks on TERM, with a bound of its own.
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
erp_documents() {
    psql -h "$TESSARO_PG_HOST" -p "$TESSARO_PG_PORT" -U "$TESSARO_PG_USER" -d tessaro_demo -tAc \
        "select (select count(*) from yw_px where memo like 'Tessaro数据%') +
                (select count(*) from yw_jh where memo like 'Tessaro数据%')" 2>/dev/null || echo "?"
}
cleanup() {
    trap - EXIT INT TERM
    stop_pid "$program_pid"
    stop_pid "$platform_pid"
    if [ "$cluster_started" -eq 1 ]; then
        if [ -n "${TESSARO_PG_PORT:-}" ]; then echo "ERP documents created by the demo: $(erp_documents)"; fi
        "$root/scripts/pg-cluster.sh" stop "$pgdir" || true
    fi
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM

rm -rf "$home" "$shots" "$demo/platform.port" "$demo/run.pids"
mkdir -p "$home" "$shots"

cluster_started=1
"$root/scripts/pg-cluster.sh" start "$pgdir"
# shellcheck disable=SC1091
. "$pgdir/env"
echo "cluster $(head -n 1 "$pgdir/data/postmaster.pid")" >>"$demo/run.pids"

"$bin/DemoPlatform" --data "$root/tools/demo-platform/data" --port-file "$demo/platform.port" \
    >"$demo/platform.log" 2>&1 &
platform_pid=$!
echo "platform $platform_pid" >>"$demo/run.pids"
for _ in $(seq 1 100); do
    [ -s "$demo/platform.port" ] && break
    kill -0 "$platform_pid" 2>/dev/null || { echo "run.sh: the demo platform did not start" >&2; exit 1; }
    sleep 0.1
done
port=$(cat "$demo/platform.port")

account="$root/tools/demo-platform/data/account.conf"
company=$(sed -n 's/^CompanyID=//p' "$account")
user=$(sed -n 's/^UserName=//p' "$account")
erp="$root/tests/support/erp"
"$bin/TessaroSetup" databases --server "$TESSARO_PG_HOST" --port "$TESSARO_PG_PORT" --user "$TESSARO_PG_USER" \
    --database tessaro_demo --company "$company" --user-name "$user" \
    --seed "$root/tools/setup/demo/LocalDemoSeed.sql" \
    "$erp/ErpSchema.sql" "$erp/ErpProcedures.sql" "$erp/ErpSampleData.sql" "$erp/ErpDemoData.sql"
{
    echo "PgHost=$TESSARO_PG_HOST"
    echo "PgPort=$TESSARO_PG_PORT"
    echo "PgUser=$TESSARO_PG_USER"
    echo "DataBase=tessaro_demo"
    echo "Www=http://127.0.0.1:$port"
} >"$demo/run.conf"
"$bin/TessaroSetup" param --home "$home" --template "$root/tools/setup/demo/DemoParam.txt" \
    --values "$account,$demo/run.conf"
# The read-only resources come from beside the executable.
for folder in Skin Sound Report; do
    if [ -e "$bin/$folder" ]; then ln -s "$bin/$folder" "$home/$folder"; fi
done

export TESSARO_HOME="$home"
args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    # The web engine refuses to run as root with its sandbox on.
    if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
    args+=(--screenshot "$shots")
    echo "No display: the program runs offscreen; pictures of its main window go to $shots"
elif [ "$once" -eq 1 ]; then
    args+=(--screenshot "$shots")
    echo "Pictures of the main window go to $shots"
fi
echo "Demo platform on port $port (log: $demo/platform.log); program log: $demo/program.log"

"$bin/Ordwick" "${args[@]}" >"$demo/program.log" 2>&1 &
program_pid=$!
echo "program $program_pid" >>"$demo/run.pids"
if [ "$once" -eq 1 ]; then
    while kill -0 "$program_pid" 2>/dev/null; do
        if compgen -G "$shots/main-window-*.png" >/dev/null; then
            echo "First picture: $(ls "$shots"/main-window-*.png | head -n 1)"
            exit 0
        fi
        sleep 1
    done
    echo "run.sh: the program ended before its first picture (see $demo/program.log)" >&2
    exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
exit "$status"
