#!/usr/bin/env bash
# The real window under a virtual X server: 60 frames, then a screenshot that must have the
# window's size and show an actual picture.
#
#   bash window_smoke.sh <path-to-eggrace> <source-dir>
set -euo pipefail

app=${1:?usage: window_smoke.sh <path-to-eggrace> <source-dir>}
width=540
height=960

command -v xvfb-run >/dev/null || { echo "window_smoke: xvfb-run is missing (package xvfb)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "window_smoke: python3 is missing" >&2; exit 1; }
[[ -x "$app" ]] || { echo "window_smoke: $app is not a program" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A throwaway preferences file keeps the run away from the player's own; no sound card needed.
status=0
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 120 xvfb-run -a -s "-screen 0 1080x1920x24" \
  "$app" --frames 60 --screenshot "$tmp/shot.png" --prefs "$tmp/prefs.sqlite3" >"$tmp/log" 2>&1 || status=$?
if [[ $status -ne 0 ]]; then
  echo "window_smoke: eggrace exited with $status:" >&2
  cat "$tmp/log" >&2
  exit 1
fi
[[ -s "$tmp/shot.png" ]] || { echo "window_smoke: no screenshot written" >&2; cat "$tmp/log" >&2; exit 1; }

# Reads the PNG with the standard library only: size, and how many distinct colours it has.
python3 - "$tmp/shot.png" "$width" "$height" <<'EOF'
import struct, sys, zlib

path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("window_smoke: not a PNG file")
pos, idat, ihdr = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        ihdr = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
w, h, depth, ctype = ihdr[0], ihdr[1], ihdr[2], ihdr[3]
if (w, h) != (want_w, want_h):
    sys.exit(f"window_smoke: screenshot is {w}x{h}, the window is {want_w}x{want_h}")
channels = {2: 3, 6: 4}.get(ctype)
if depth != 8 or channels is None or ihdr[6] != 0:
    sys.exit(f"window_smoke: unexpected PNG layout (depth {depth}, colour type {ctype})")
raw = zlib.decompress(idat)
stride = w * channels
prev = bytearray(stride)
colours = set()
pos = 0
for y in range(h):
    f = raw[pos]
    line = bytearray(raw[pos + 1:pos + 1 + stride])
    pos += 1 + stride
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b = prev[i]
        if f == 1:
            line[i] = (line[i] + a) & 255
        elif f == 2:
            line[i] = (line[i] + b) & 255
        elif f == 3:
            line[i] = (line[i] + ((a + b) >> 1)) & 255
        elif f == 4:
            c = prev[i - channels] if i >= channels else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    if y % 4 == 0:
        for x in range(0, stride, channels * 2):
            colours.add(bytes(line[x:x + 3]))
    prev = line
if len(colours) <= 16:
    sys.exit(f"window_smoke: the screenshot looks blank ({len(colours)} distinct colours)")
print(f"window_smoke: {w}x{h} screenshot, {len(colours)} distinct colours sampled")
EOF
