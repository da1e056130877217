#!/usr/bin/env bash
# Builds the page (tools/web/build.sh) and serves build/web/ on 127.0.0.1;
# prints the address to open. PORT picks the port (default 8000).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${PORT:-8000}"
bash "$root/tools/web/build.sh"
echo
echo "Open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)."
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/web"
