#!/usr/bin/env bash
# Builds the page (tools/web/build.sh) and serves build/web/ on 127.0.0.1
# with the headers a host should send (tools/web/serve.py: types, the
# content security policy, gzip, caching); prints the address to open.
# PORT picks the port (default 8000).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${PORT:-8000}"
bash "$root/tools/web/build.sh"
echo
echo "Open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)."
exec /usr/bin/python3 "$root/tools/web/serve.py" --port "$port" "$root/build/web"
