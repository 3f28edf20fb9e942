#!/usr/bin/env bash
# Sets our sprite drawing against SDL's own sprite test: the same 1,300 moving sprites, the
# same software renderer and window size, one virtual X server for both. Prints both frame
# rates and the ratio of frame times (ours / theirs; below 1 means we are faster).
#
#   bash bench/render_compare.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR holds render_bench (default: build); SECONDS is roughly how long each side runs
# (default 10), so the whole run stays well under a minute.
set -euo pipefail

build=${1:-build}
seconds=${2:-10}
ours="$build/render_bench"
theirs_dir=/usr/libexec/installed-tests/SDL2
sprites=1300
size=540x960

if [[ ! -x "$ours" ]]; then
  echo "render_compare: no $ours; build the render_bench target first" >&2
  exit 1
fi
if [[ ! -x "$theirs_dir/testsprite2" ]]; then
  echo "render_compare: $theirs_dir/testsprite2 is missing (Debian package libsdl2-tests)" >&2
  exit 1
fi
command -v xvfb-run >/dev/null || { echo "render_compare: xvfb-run is missing (package xvfb)" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
ours_abs=$(cd "$(dirname "$ours")" && pwd)/$(basename "$ours")

# Ours runs a fixed number of frames; at about 100 frames per second that fills the budget.
frames=$((seconds * 100))

export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
timeout $((seconds * 2 + 30)) xvfb-run -a -s "-screen 0 1080x1920x24" bash -c '
  set -u
  # testsprite2 reports its rate when it quits; SIGINT is its quit.
  (cd "$1" && timeout -s INT "$2" ./testsprite2 --geometry "$3" "$4" 2>&1) | sed "s/^/theirs: /"
  "$5" --frames "$6" --sprites "$4" --size "$3" 2>&1 | sed "s/^/ours: /"
' _ "$theirs_dir" "$seconds" "$size" "$sprites" "$ours_abs" "$frames" >"$out" 2>&1 || true

theirs_fps=$(grep '^theirs: .*frames per second' "$out" | tail -1 | sed -E 's/.* ([0-9.]+) frames per second.*/\1/')
ours_fps=$(grep '^ours: .*frames per second' "$out" | tail -1 | sed -E 's/^ours: ([0-9.]+) frames per second.*/\1/')
if [[ -z "$theirs_fps" || -z "$ours_fps" ]]; then
  echo "render_compare: a run gave no frame rate; its output:" >&2
  cat "$out" >&2
  exit 1
fi
grep '^ours: render_bench' "$out" || true
echo "testsprite2 ($sprites sprites, $size, software): $theirs_fps frames per second"
echo "render_bench ($sprites sprites, $size, software): $ours_fps frames per second"
awk -v o="$ours_fps" -v t="$theirs_fps" 'BEGIN {
  printf "frame time ours / theirs: %.2f (%.2f ms vs %.2f ms)\n", t / o, 1000 / o, 1000 / t }'
