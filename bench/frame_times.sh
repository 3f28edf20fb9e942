#!/usr/bin/env bash
# Frame times of two minutes of play in the window (bench/scripts/race_2min.txt: tapping, a zoom
# every ten seconds as the swim level climbs to the largest crowd, a fever in each step). Every
# frame's work is timed (input, game step, drawing, present; the renderer's vsync is off so no
# frame waits for the display). Prints p50, p99, the worst frame and the frames over 16.7 ms of
# the race; the first frame (start-up: every sprite of the scene is rasterised for it) is
# shown on its own.
#
#   bash bench/frame_times.sh [BUILD_DIR...] [-n REPS] [-r RENDERER]
#
# Each BUILD_DIR (default: build) holds an eggrace binary; with two, the runs alternate so both
# see the same load. REPS defaults to 3 (figures are medians over them); RENDERER defaults to
# the game's own choice.
set -euo pipefail

reps=3
renderer=
builds=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    -n) reps="$2"; shift 2 ;;
    -r) renderer="$2"; shift 2 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[[ ${#builds[@]} -gt 0 ]] || builds=(build)
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null || { echo "frame_times: xvfb-run is missing (package xvfb)" >&2; exit 1; }
bins=()
for b in "${builds[@]}"; do
  [[ -x "$b/eggrace" ]] || { echo "frame_times: no $b/eggrace" >&2; exit 1; }
  bins+=("$(cd "$b" && pwd)/eggrace")
done

echo "load before: $(uptime | sed 's/.*load average/load average/')"
export SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
[[ -z "$renderer" ]] || export SDL_RENDER_DRIVER="$renderer"  # older builds know no --renderer
timeout 1800 xvfb-run -a -s "-screen 0 1080x1920x24" python3 - "$reps" "$here/scripts/race_2min.txt" "$renderer" "${bins[@]}" <<'PY'
import os, statistics, subprocess, sys, tempfile
reps, script, renderer, bins = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]

def run(binary):
    with tempfile.TemporaryDirectory() as d:
        times = os.path.join(d, "t.txt")
        args = [binary, "--script", script, "--prefs", os.path.join(d, "p.sqlite3"), "--seed", "7", "--scene", "main",
                "--size", "540x960", "--frame-times", times]
        r = subprocess.run(args, capture_output=True, text=True, timeout=900)
        if r.returncode != 0:
            sys.exit(f"frame_times: {binary} failed ({r.returncode}):\n{r.stderr}")
        all_ = [float(l) for l in open(times) if not l.startswith("#")]
    first, v = all_[0], sorted(all_[1:])
    n = len(v)
    return {"p50": v[n // 2], "p99": v[min(n - 1, (n * 99) // 100)], "worst": v[-1],
            "over16.7": sum(1 for x in v if x > 16.7), "frames": n, "first": first}

res = [[] for _ in bins]
for _ in range(reps):
    for i, b in enumerate(bins):
        res[i].append(run(b))
for b, rs in zip(bins, res):
    med = {k: statistics.median(r[k] for r in rs) for k in rs[0]}
    print(f"{b} ({renderer or 'default renderer'}, {int(med['frames'])} frames after the first, median of {reps}): "
          f"p50 {med['p50']:.2f} ms, p99 {med['p99']:.2f} ms, worst {med['worst']:.1f} ms, "
          f"over 16.7 ms: {med['over16.7']:g}; first frame {med['first']:.1f} ms")
    for r in rs:
        print(f"    run: p50 {r['p50']:.2f}  p99 {r['p99']:.2f}  worst {r['worst']:.1f}  "
              f"over16.7 {r['over16.7']}  first {r['first']:.1f}")
PY
echo "load after: $(uptime | sed 's/.*load average/load average/')"
