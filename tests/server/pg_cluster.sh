#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the gallery's tests and benchmark, in a folder of its own,
# listening on a Unix socket in that folder only (no TCP port to collide with anything).
#   pg_cluster.sh start DIR   makes and starts it; prints the postgresql:// address of its database
#   pg_cluster.sh stop DIR    stops it at once (-m immediate, as a crash would) and removes DIR
# PostgreSQL refuses to run as root: as root, the cluster is the postgres user's.
set -euo pipefail

bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
port=5432  # only names the socket file in DIR
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
  start)
    dir=$2
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/db" -A trust -U corvel --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    # Durable as a real one (fsync on), so a crash test means what it says; small, since tests are.
    as_owner "$bin/pg_ctl" -D "$dir/db" -w -t 60 -l "$dir/server.log" \
      -o "-k $dir -p $port -c listen_addresses='' -c max_connections=60 -c shared_buffers=32MB" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql:///postgres?host=$dir&port=$port&user=corvel"
    ;;
  stop)
    dir=$2
    if [ -f "$dir/db/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/db" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: pg_cluster.sh start DIR | stop DIR" >&2
    exit 2
    ;;
esac
