#!/usr/bin/env bash
# Private PostgreSQL 15 cluster for the tests: `pg-cluster.sh start DIR` / `pg-cluster.sh stop DIR`.
# Listens on a Unix socket in DIR and on 127.0.0.1 at a free port; writes DIR/env for the tests.
# initdb refuses root, so under root the cluster runs as the `postgres` system user.
set -euo pipefail
action=$1
# The server runs in another working directory, so the folder must be absolute.
mkdir -p "$(dirname "$2")"
dir="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
bin=/usr/lib/postgresql/15/bin

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        su postgres -s /bin/bash -c "$*"
    else
        bash -c "$*"
    fi
}

free_port() {
    python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

case "$action" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres:postgres "$dir"
        # The postgres user must reach the folder; fall back to a private temporary folder if it cannot.
        if ! su postgres -s /bin/bash -c "test -w '$dir'"; then
            rmdir "$dir"
            real=$(mktemp -d /tmp/tessaro-pg.XXXXXX)
            chown postgres:postgres "$real"
            ln -s "$real" "$dir"
        fi
    fi
    port=$(free_port)
    as_owner "'$bin/initdb' -D '$dir/data' -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >'$dir/initdb.log' 2>&1"
    as_owner "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w -t 60 \
        -o \"-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='$dir' -c fsync=off \
            -c max_connections=300 -c full_page_writes=off -c synchronous_commit=off\" start >/dev/null"
    {
        echo "TESSARO_PG_HOST=127.0.0.1"
        echo "TESSARO_PG_SOCKET=$(cd "$dir" && pwd -P)"
        echo "TESSARO_PG_PORT=$port"
        echo "TESSARO_PG_USER=postgres"
    } >"$dir/env"
    ;;
stop)
    [ -d "$dir/data" ] || exit 0
    as_owner "'$bin/pg_ctl' -D '$dir/data' -m fast -w stop >/dev/null 2>&1" || true
    real=$(readlink -f "$dir")
    rm -rf "$real" "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
