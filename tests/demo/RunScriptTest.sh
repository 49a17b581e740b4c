#!/usr/bin/env bash
# The run command against a built tree, offscreen: `RunScriptTest.sh once BUILD` runs it with --once and
# checks the picture and the ERP documents; `RunScriptTest.sh term BUILD` sends TERM to a running script.
# Both then check that nothing the script started is left and that its cluster's port is closed.
set -uo pipefail
mode=$1
build=$(cd "$2" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
demo="$build/demo-$mode"
rm -rf "$demo"
unset DISPLAY WAYLAND_DISPLAY
export TESSARO_DEMO_DIR="$demo"
export TESSARO_BUILD_DIR="$build"
log="$build/run-script-$mode.log"

fail() {
    echo "FAIL: $*" >&2
    echo "--- script output" >&2
    cat "$log" >&2
    for f in "$demo"/program.log "$demo"/platform.log; do
        [ -f "$f" ] && { echo "--- $f" >&2; tail -n 40 "$f" >&2; }
    done
    exit 1
}

case "$mode" in
once)
    timeout 400 bash "$root/scripts/run.sh" --no-build --once >"$log" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "the script ended with $status"
    picture=$(ls "$demo"/screenshots/main-window-*.png 2>/dev/null | head -n 1)
    [ -n "$picture" ] || fail "no picture"
    [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$picture is no PNG"
    [ "$(stat -c %s "$picture")" -gt 10000 ] || fail "$picture is nearly empty"
    created=$(sed -n 's/^ERP documents created by the demo: //p' "$log")
    [ -n "$created" ] && [ "$created" != "?" ] && [ "$created" -gt 0 ] || fail "no ERP documents: '$created'"
    ;;
term)
    bash "$root/scripts/run.sh" --no-build >"$log" 2>&1 &
    script=$!
    for _ in $(seq 1 600); do
        grep -q '^program ' "$demo/run.pids" 2>/dev/null && break
        kill -0 "$script" 2>/dev/null || fail "the script ended early"
        sleep 0.2
    done
    grep -q '^program ' "$demo/run.pids" 2>/dev/null || fail "the program never started"
    sleep 5
    kill -TERM "$script"
    wait "$script"
    status=$?
    [ "$status" -eq 143 ] || fail "the script ended with $status after TERM"
    ;;
*)
    echo "usage: $0 once|term BUILD" >&2
    exit 2
    ;;
esac

# A process that has ended but is not yet reaped by its parent counts as gone.
running() {
    kill -0 "$1" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != "Z" ]
}
[ -f "$demo/run.pids" ] || fail "no process list"
while read -r what pid; do
    if running "$pid"; then fail "the $what ($pid) is still running"; fi
done <"$demo/run.pids"
port=$(sed -n 's/^PgPort=//p' "$demo/run.conf")
[ -n "$port" ] || fail "no cluster port"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "the cluster's port $port is still open"; fi
echo "PASS: $mode"
