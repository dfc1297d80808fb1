#!/usr/bin/env bash
# The gallery's figures over HTTP, with wrk: verified results a second (each one replayed, rated,
# ranked and committed to disk) against the same server's health answer, on SQLite and on a
# throwaway PostgreSQL cluster, each run on loopback for a fixed time.
#   bench/gallery_http_bench.sh [SERVER] [SECONDS]
# SERVER is a built corvel-server (default: the bench build's, then the dev build's).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
server="${1:-}"
seconds="${2:-10}"
if [ -z "$server" ]; then
  for built in "$repo/build/bench/server/corvel-server" "$repo/build/dev/server/corvel-server"; do
    if [ -x "$built" ]; then server=$built; break; fi
  done
fi
[ -x "$server" ] || { echo "no corvel-server: build the bench or dev preset first" >&2; exit 2; }
tool="$repo/build/dev/tools/corvel-level"
[ -x "$tool" ] || tool="$repo/build/bench/tools/corvel-level"
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

work=$(mktemp -d /tmp/corvel-gallery-bench.XXXXXX)
# The cluster's folder of its own: the postgres user cannot look into this script's private one.
cluster=$(mktemp -d /tmp/corvel-gallery-bench-pg.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$repo/tests/server/pg_cluster.sh" stop "$cluster" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

level="$repo/levels/15-6x7.dat"
keys=$("$tool" solve --json "$level" | python3 -c 'import json, sys; print(json.load(sys.stdin)["keys"])')
encoded=$(python3 -c 'import base64, sys; print(base64.urlsafe_b64encode(open(sys.argv[1], "rb").read()).rstrip(b"=").decode())' "$level")

# Starts the server on DB with the limits off; sets $port.
start_server() {
  "$server" --listen 127.0.0.1:0 --db "$1" --threads 8 \
    --limit results-per-player=0/hour --limit results-per-address=0/hour >"$work/out" 2>"$work/log" &
  pids+=($!)
  for _ in $(seq 300); do
    port=$(sed -n 's/^listening on http:\/\/127.0.0.1:\([0-9]*\)$/\1/p' "$work/out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the server did not start" >&2
  cat "$work/log" >&2
  exit 1
}

requests_per_second() {  # requests_per_second WRK-ARGUMENTS...
  wrk -t2 -c8 -d"${seconds}s" --latency "$@" | awk '/^Requests\/sec:/ {print $2}'
}

measure() {  # measure ENGINE DB
  start_server "$2"
  local base="http://127.0.0.1:$port/api/v1"
  local token level_id
  # Fails the script (set -e) when the server does not answer as it should.
  token=$(curl -sf -X POST "$base/players" -d '{"name": "Bench"}' | python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
  level_id=$(curl -sf -X POST "$base/levels" -H "Authorization: Bearer $token" \
    -d "{\"level\": \"$encoded\", \"title\": \"Bench\"}" | python3 -c 'import json, sys; print(json.load(sys.stdin)["id"])')
  cat >"$work/result.lua" <<LUA
wrk.method = "POST"
wrk.body = '{"keys": "$keys"}'
wrk.headers["Authorization"] = "Bearer $token"
wrk.headers["Content-Type"] = "application/json"
LUA
  local health results
  health=$(requests_per_second "$base/health")
  results=$(requests_per_second -s "$work/result.lua" "$base/levels/$level_id/results")
  local answered
  answered=$(curl -sf "$base/levels/$level_id" | python3 -c 'import json, sys; print(json.load(sys.stdin)["plays"])')
  printf '%-11s health %9.0f/s   verified results %8.0f/s   ratio %.3f   (%s results kept, %d keys each)\n' \
    "$1" "$health" "$results" "$(python3 -c "print($results / $health)")" "$answered" "${#keys}"
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
}

echo "wrk -t2 -c8 for ${seconds} s each, server: $server"
measure sqlite "$work/gallery.sqlite"
address=$("$repo/tests/server/pg_cluster.sh" start "$cluster")
measure postgresql "$address"
