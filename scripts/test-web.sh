#!/usr/bin/env bash
# The browser tests (tests/web/run.js): builds the browser version and drives it in headless
# Chromium against the build served on 127.0.0.1, beside the desktop build in build/ (its
# window frame and headless runs are what the page is held to). ./test.sh runs it after the
# desktop suite. Where the browser toolchain cannot be installed it is skipped with one line;
# with CI=true that is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
skip() {
  if [ "${CI:-}" = "true" ]; then
    echo "test-web: FAILED: $1 (CI runs the browser tests)" >&2
    exit 1
  fi
  echo "test-web: SKIPPED: $1"
  exit 0
}
./scripts/install-deps.sh --web >/dev/null || skip "the browser toolchain (emscripten, Chromium, Node.js) cannot be installed"
[ -x build/eggrace ] || { echo "test-web: build/eggrace is missing (./test.sh builds it)" >&2; exit 1; }
./scripts/build-web.sh
cd tests/web
# The test's own packages (puppeteer-core, pngjs), as the lock file pins them.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error >/dev/null || skip "the browser tests' npm packages cannot be installed"
fi
exec node run.js --dist ../../build-web/dist --desktop ../../build/eggrace
