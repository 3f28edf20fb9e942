#!/usr/bin/env bash
# Builds eggrace (Release) and makes its Debian package:
#   scripts/package.sh [BUILD_DIR]     (default build/)
# Prints the package's path; install it with `sudo apt install ./eggrace_<version>_<arch>.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
./scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target eggrace eggrace_sounds eggrace_man eggrace_desktop
if ! (cd "$build" && cpack -G DEB > _CPack_Packages.log 2>&1); then
  cat "$build/_CPack_Packages.log" >&2
  exit 1
fi
ls -t "$build"/eggrace_*.deb | head -1
