#!/usr/bin/env bash
# The browser build against PixiJS's sprites in one headless Chromium (bench/web/compare.js):
# the game's main stage (1,200 competitors, a fever) beside 1,300 PixiJS sprites on a canvas
# of the same size, alternating, each frame's work timed inside the page; prints both, the
# ratio, the time to the first frame and a first visit's transfer.
#   bash bench/web_compare.sh [-n REPS]      (REPS: 5)
# Builds the browser version first (scripts/build-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
reps=5
if [ "${1:-}" = "-n" ]; then reps="${2:?-n needs a number}"; fi
./scripts/build-web.sh >/dev/null
( cd tests/web && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null; } )
( cd bench/web && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null; } )
echo "load before: $(uptime | sed 's/.*load average/load average/')"
node bench/web/compare.js build-web/dist "$reps"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
