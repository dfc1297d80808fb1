#!/usr/bin/env bash
# Builds the web edition if needed and serves its site on 127.0.0.1 for a browser: scripts/serve-web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."

port="${1:-8000}"
site=build/web/site

# Only what building and serving the site needs: none of the test command's compilers and emulators.
scripts/install-deps.sh --web
# The build is quick when nothing changed, so it always runs: the site is never older than the code.
# The first one takes a while, so its progress is shown.
[ -f build/web/CMakeCache.txt ] || cmake --preset web >/dev/null
cmake --build --preset web

# The server prints the address once it has its port (any free one for port 0).
echo "Corvel and the Brugak: open the address below in a browser (Ctrl+C stops the server)."
exec python3 scripts/serve-site.py "$site" "$port"
