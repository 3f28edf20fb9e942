#!/usr/bin/env bash
# Installs what is missing, builds eggrace (Release) and starts the game.
# Extra arguments go to the game, e.g. ./run.sh --fullscreen
#   ./run.sh --package    makes the Debian package instead (scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--package" ]; then exec ./scripts/package.sh; fi
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target eggrace
exec ./build/eggrace "$@"
