#!/usr/bin/env bash
# Installs what is missing, builds eggrace (Release) and starts the game.
# Extra arguments go to the game, e.g. ./run.sh --fullscreen
#   ./run.sh --web [--port N]   builds the browser version and serves it on
#                               http://127.0.0.1:8080/ (or port N) until Ctrl+C
#   ./run.sh --package          makes the Debian package instead (scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "--package" ]; then exec ./scripts/package.sh; fi
if [ "${1:-}" = "--web" ]; then
  port=8080
  if [ "${2:-}" = "--port" ]; then
    port="${3:?--port needs a number}"
  elif [ $# -gt 1 ]; then
    echo "usage: ./run.sh --web [--port N]" >&2
    exit 2
  fi
  ./scripts/build-web.sh
  echo "eggrace: open http://127.0.0.1:$port/ in a browser (Ctrl+C stops the server)"
  exec node tools/web/serve.js build-web/dist "$port"
fi
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target eggrace
exec ./build/eggrace "$@"
