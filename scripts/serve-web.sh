#!/usr/bin/env bash
# Serves the built page (scripts/build-web.sh) on http://127.0.0.1:8080 with Python's
# http.server and the headers of the site's _headers file (scripts/serve-web.py); PORT sets
# another port. Any static host serves build-web/site the same way, _headers and all.
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
[ -f "$site/index.html" ] || { echo "No page built yet: run scripts/build-web.sh" >&2; exit 1; }
exec python3 scripts/serve-web.py "$site" "${PORT:-8080}"
