#!/usr/bin/env bash
# Builds the gallery server and the web edition's site if needed and serves both on 127.0.0.1, with
# the gallery kept in gallery.sqlite in the current folder: scripts/serve-gallery.sh [PORT] [corvel-server options]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

port="${1:-8080}"
[ $# -gt 0 ] && shift

if ! command -v emcc >/dev/null || ! command -v esbuild >/dev/null || ! pkg-config --exists cpp-httplib libpqxx; then
  "$repo/scripts/install-deps.sh"
fi
# Both builds are quick when nothing changed, so they always run: nothing served is older than the code.
(
  cd "$repo"
  [ -f build/dev/CMakeCache.txt ] || cmake --preset dev >/dev/null
  cmake --build --preset dev --target corvel-server >/dev/null
  [ -f build/web/CMakeCache.txt ] || cmake --preset web >/dev/null
  cmake --build --preset web >/dev/null
)

echo "Corvel and the Brugak's gallery: open http://127.0.0.1:${port}/ in a browser; the API is under /api/v1/ (Ctrl+C stops it)."
exec "$repo/build/dev/server/corvel-server" --listen "127.0.0.1:${port}" --site "$repo/build/web/site" "$@"
