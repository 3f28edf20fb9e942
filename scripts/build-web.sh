#!/usr/bin/env bash
# Builds the browser version of eggrace into build-web/dist/: static files only (the page,
# the program, its packed files, the manifest and the service worker), served as they are by
# any static host.
#   scripts/build-web.sh            install what is missing, then build
# The C libraries are built once per machine from Debian's source packages
# (scripts/build-web-deps.sh); the sounds are synthesised on this machine and encoded to Ogg,
# the fonts cut down to the characters of the game's texts.
set -euo pipefail
cd "$(dirname "$0")/.."
src="$PWD"
out="$src/build-web"
jobs="${EGGRACE_JOBS:-$(nproc)}"
start=$SECONDS

./scripts/install-deps.sh --web
export PATH="/usr/bin:$PATH"
export EM_PYTHON=/usr/bin/python3
export NODE_PATH=/usr/share/nodejs

deps="$(scripts/build-web-deps.sh | tail -1)"

# The sounds: made by our synthesiser, built for this machine.
cmake -S . -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEGGRACE_BUILD_TESTS=OFF \
  -DEGGRACE_BUILD_BENCH=OFF -DEGGRACE_BUILD_FUZZ=OFF >/dev/null
cmake --build "$out/host" --target eggrace_sounds -j"$jobs" >/dev/null

# The packed files, refreshed where their sources changed.
pack="$out/pack"
mkdir -p "$pack/sounds" "$pack/fonts"
rm -rf "$pack/assets"
cp -r assets "$pack/assets"
find "$pack/assets" -name '*.md' -delete
for wav in "$out/host/sounds/"*.wav; do
  ogg="$pack/sounds/$(basename "${wav%.wav}").ogg"
  if [ ! -f "$ogg" ] || [ "$wav" -nt "$ogg" ]; then
    oggenc -Q -q 3 -o "$ogg" "$wav"
  fi
done
texts_hash="$( (cat tools/web/subset_fonts.py; find assets/strings assets/scenes assets/prefabs -name '*.json' -print0 |
  sort -z | xargs -0 cat) | sha256sum | cut -c1-16)"
if [ "$(cat "$pack/fonts/.texts" 2>/dev/null)" != "$texts_hash" ]; then
  rm -f "$pack/fonts/"*.otf
  /usr/bin/python3 tools/web/subset_fonts.py assets "$pack/fonts" | tail -1
  echo "$texts_hash" > "$pack/fonts/.texts"
fi
touch "$pack/.stamp"

emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEGGRACE_WEB_DEPS="$deps" \
  -DEGGRACE_WEB_PACK="$pack" >/dev/null
cmake --build "$out/wasm" -j"$jobs" --target eggrace
for f in eggrace.js eggrace.wasm eggrace.data; do
  if [ ! -s "$out/wasm/$f" ]; then
    echo "build-web: the link left no $f" >&2
    exit 1
  fi
done
# emscripten's loader ends with its runtime's last lines; a link cut short lacks them.
if ! tail -c 2000 "$out/wasm/eggrace.js" | grep -q "run()"; then
  echo "build-web: $out/wasm/eggrace.js is incomplete" >&2
  exit 1
fi

dist="$out/dist"
rm -rf "$dist.new"
mkdir -p "$dist.new"
cp "$out/wasm/eggrace."{js,wasm,data} "$dist.new/"
cp web/index.html web/shell.js web/sw.js web/manifest.webmanifest "$dist.new/"
# The home-screen icons: the game's own sprites, drawn by Chromium into PNG files.
icons="$out/icons"
if [ ! -f "$icons/icon-512.png" ] || [ web/icons/icon.html -nt "$icons/icon-512.png" ]; then
  rm -rf "$icons" && mkdir -p "$icons/page" "$icons/profile"
  cp web/icons/icon.html assets/sprites/egg.svg assets/sprites/hero_swim_0.svg "$icons/page/"
  sandbox=()
  if [ "$(id -u)" -eq 0 ]; then sandbox=(--no-sandbox); fi
  for size in 192 512; do
    chromium --headless=new "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$icons/profile" \
      --window-size=$size,$size --screenshot="$icons/icon-$size.png" "file://$icons/page/icon.html" \
      >/dev/null 2>&1
    [ -s "$icons/icon-$size.png" ] || { echo "build-web: the $size px icon was not drawn" >&2; exit 1; }
  done
  rm -rf "$icons/profile"
fi
mkdir -p "$dist.new/icons"
cp "$icons/icon-192.png" "$icons/icon-512.png" "$dist.new/icons/"
# Last: the service worker lists every other file of the build.
/usr/bin/python3 tools/web/stamp_build.py "$dist.new"
rm -rf "$dist"
mv "$dist.new" "$dist"

total=$(find "$dist" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
echo "build-web: $dist ($((total / 1024)) KiB for a first visit) in $((SECONDS - start)) s"
