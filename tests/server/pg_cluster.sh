#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the gallery's tests and benchmark, in a folder of its own,
# listening on a Unix socket in that folder only (no TCP port to collide with anything).
#   pg_cluster.sh start DIR   makes and starts it; prints the postgresql:// address of its database
#   pg_cluster.sh halt DIR    stops it at once, as a crash would (-m immediate), keeping its data
#   pg_cluster.sh resume DIR  starts a halted one again
#   pg_cluster.sh stop DIR    halts it and removes DIR
# PostgreSQL refuses to run as root: as root, the cluster is the postgres user's.
set -euo pipefail

bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
port=5432  # only names the socket file in DIR
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start_server() {
  # Durable as a real one (fsync on), so a crash test means what it says; small, since tests are.
  as_owner "$bin/pg_ctl" -D "$1/db" -w -t 60 -l "$1/server.log" \
    -o "-k $1 -p $port -c listen_addresses='' -c max_connections=60 -c shared_buffers=32MB" start >/dev/null ||
    { cat "$1/server.log" >&2; exit 1; }
}
halt_server() {
  if [ -f "$1/db/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$1/db" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
  fi
}

case "${1:-}" in
  start)
    dir=$2
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bin/initdb" -D "$dir/db" -A trust -U corvel --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    start_server "$dir"
    echo "postgresql:///postgres?host=$dir&port=$port&user=corvel"
    ;;
  halt) halt_server "$2" ;;
  resume) start_server "$2" ;;
  stop)
    halt_server "$2"
    rm -rf "$2"
    ;;
  *)
    echo "usage: pg_cluster.sh start|halt|resume|stop DIR" >&2
    exit 2
    ;;
esac
