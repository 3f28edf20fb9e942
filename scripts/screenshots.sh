#!/usr/bin/env bash
# Takes the screenshots the metainfo lists (race.png, store.png, collection.png), with the game
# itself in a window under Xvfb, for the web page's screenshots/ folder:
#   scripts/screenshots.sh OUT_DIR [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:?usage: scripts/screenshots.sh OUT_DIR [BUILD_DIR]}"
build="${2:-build}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A race under way: points to spend, some trivia found.
cat > "$tmp/shots.txt" <<SCRIPT
frames 1
set textFunc.myPoint 120000
set Dictionary.dicStatue 1,1,1,0,1,0,0,1,0,0,0,0,0,0,0
tap
frames 20
tap
frames 40
screenshot $out/race.png
call store.OpenStore
frames 40
screenshot $out/store.png
key Escape
frames 30
call Dictionary.OpenStore
frames 40
screenshot $out/collection.png
quit
SCRIPT
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" "$build/eggrace" --size 1080x1920 --scene main \
  --seed 7 --prefs "$tmp/prefs.sqlite3" --script "$tmp/shots.txt" >/dev/null
ls "$out"/race.png "$out"/store.png "$out"/collection.png
