#!/usr/bin/env bash
# The browser build's memory over a real-time session in headless Chromium (bench/web/memory.js):
# touches every quarter second and panels opened now and then, memory sampled every 30 s, and
# the peaks of the two halves compared (flat: the second adds nothing).
#   bash bench/web_memory.sh [-m MINUTES]      (MINUTES: 10)
# Builds the browser version first (scripts/build-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=10
if [ "${1:-}" = "-m" ]; then minutes="${2:?-m needs a number of minutes}"; fi
./scripts/build-web.sh >/dev/null
( cd tests/web && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null; } )
echo "load before: $(uptime | sed 's/.*load average/load average/')"
node bench/web/memory.js build-web/dist "$minutes"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
