#!/usr/bin/env bash
# The web page: the site's size gzipped, the time until the page is ready when opened from the
# local server, and randomize jobs in the page against the native krvrand on the sample
# padded to 700 MB, side by side in one run: into a new image, and into a PPF patch; then the
# same on a CHD of the padded two-track set (chdman makes it), with the memory the worker held
# and the renderer's peak resident memory.
#   bench/web_bench.sh [ROUNDS]       (KRV_BIN=folder of krvrand, optional)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
root=$(repo_root)
"$root/scripts/build-web.sh" >/dev/null
(cd "$root/tests/web" && [ -d node_modules ] || npm ci --no-audit --no-fund >/dev/null)
KRV_BIN=$(find_bin) exec node "$root/bench/web_bench.mjs" "${1:-5}"
