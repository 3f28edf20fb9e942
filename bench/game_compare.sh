#!/usr/bin/env bash
# The whole game frame against SDL's own sprite test: a scripted race at its busiest (1,200
# competitors in a fever, HUD and balloon; bench/scripts/fever_1200.txt) beside testsprite2
# drawing 1,300 sprites, same renderer and window size, under one virtual X server, the two
# interleaved so that both see the same machine load. For the software renderer (as each
# program presents by default, then both straight to X) and for opengles2 prints the median
# over the repetitions of each side's mean frame time and the ratio (ours / theirs; at most 1
# means the whole game frame is no slower than their sprites alone).
#
#   bash bench/game_compare.sh [BUILD_DIR...] [-n REPS]
#
# Each BUILD_DIR (default: build) holds an eggrace binary; give two (e.g. an older build and
# this one) to compare them in the same run. REPS defaults to 5.
set -euo pipefail

reps=5
builds=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    -n) reps="$2"; shift 2 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[[ ${#builds[@]} -gt 0 ]] || builds=(build)
here=$(cd "$(dirname "$0")" && pwd)
theirs=/usr/libexec/installed-tests/SDL2/testsprite2
[[ -x "$theirs" ]] || { echo "game_compare: $theirs is missing (Debian package libsdl2-tests)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "game_compare: xvfb-run is missing (package xvfb)" >&2; exit 1; }
bins=()
for b in "${builds[@]}"; do
  [[ -x "$b/eggrace" ]] || { echo "game_compare: no $b/eggrace" >&2; exit 1; }
  bins+=("$(cd "$b" && pwd)/eggrace")
done

echo "load before: $(uptime | sed 's/.*load average/load average/')"
export SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0
unset SDL_VIDEODRIVER SDL_FRAMEBUFFER_ACCELERATION
timeout 900 xvfb-run -a -s "-screen 0 1080x1920x24" python3 "$here/game_compare.py" \
  "$reps" "$theirs" "$here/scripts/fever_1200.txt" "${bins[@]}"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
