#!/usr/bin/env bash
# A tour of every screen in the window (bench/scripts/tour.txt, from a first launch: the
# language panel, the opening, the race, a fever at swim level 12, every panel opened and
# closed, four language changes, pause, death and revival, the final stage and its credits,
# the next race), timed with --frame-times at 540 x 960 under a virtual X server. For each
# moment of the tour prints its frames, worst frame, p99, frames over 16.7 ms, sprite draws not
# ready (late: a stand-in size, or left out while rasterised) and the largest resident memory
# seen while it ran; then the whole tour's figures and the peak RSS (VmHWM),
# both read from /proc/PID/status while the game runs.
#
#   bash bench/tour.sh [BUILD_DIR...] [-n REPS] [-r RENDERER[,RENDERER...]]
#
# Each BUILD_DIR (default: build) holds an eggrace binary; with several, the runs alternate
# (build after build, renderer after renderer, in each repetition) so that all see the same
# load, and the later builds are shown against the first as a ratio. REPS defaults to 1
# (figures are medians over them); RENDERER defaults to software,opengles2.
set -euo pipefail

reps=1
renderers=software,opengles2
builds=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    -n) reps="$2"; shift 2 ;;
    -r) renderers="$2"; shift 2 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[[ ${#builds[@]} -gt 0 ]] || builds=(build)
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null || { echo "tour: xvfb-run is missing (package xvfb)" >&2; exit 1; }
bins=()
for b in "${builds[@]}"; do
  [[ -x "$b/eggrace" ]] || { echo "tour: no $b/eggrace" >&2; exit 1; }
  bins+=("$(cd "$b" && pwd)/eggrace")
done

echo "load before: $(uptime | sed 's/.*load average/load average/'); $(nproc) cores"
export SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
timeout 3600 xvfb-run -a -s "-screen 0 1080x1920x24" python3 - "$reps" "$here/scripts/tour.txt" "$renderers" "${bins[@]}" <<'PY'
import os, statistics, subprocess, sys, tempfile, time
reps, script, renderers, bins = int(sys.argv[1]), sys.argv[2], sys.argv[3].split(","), sys.argv[4:]

# The moments: "#@ NAME" lines; each `frames N` after one adds N frames to it.
moments, order = [], []
name = "start"
for line in open(script):
    w = line.split()
    if line.startswith("#@"):
        name = line[2:].strip()
        if name not in order: order.append(name)
    elif w and w[0] == "frames":
        moments += [name] * int(w[1])
if "start" in moments: order.insert(0, "start")

def status_kb(pid):
    out = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for l in f:
                if l.startswith(("VmRSS:", "VmHWM:")):
                    out[l.split(":")[0]] = int(l.split()[1])
    except OSError:
        pass
    return out

def pct99(v):
    v = sorted(v)
    return v[min(len(v) - 1, (len(v) * 99) // 100)]

def run(binary, renderer):
    with tempfile.TemporaryDirectory() as d:
        times = os.path.join(d, "t.txt")
        args = [binary, "--script", script, "--prefs", os.path.join(d, "p.sqlite3"), "--seed", "7",
                "--size", "540x960", "--renderer", renderer, "--frame-times", times]
        p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        samples, hwm = [], 0
        while p.poll() is None:
            s = status_kb(p.pid)
            if "VmRSS" in s:
                samples.append((time.time_ns(), s["VmRSS"]))
                hwm = max(hwm, s.get("VmHWM", 0))
            time.sleep(0.005)
        err = p.stderr.read()
        if p.returncode != 0:
            sys.exit(f"tour: {binary} ({renderer}) failed ({p.returncode}):\n{err}")
        first_ns, ms, late = 0, [], {}
        for l in open(times):
            if l.startswith("# first_frame_unix_ns"):
                first_ns = int(l.split()[-1])
            elif l.startswith("# late_sprites"):
                late[int(l.split()[2])] = int(l.split()[3])
            elif not l.startswith("#"):
                ms.append(float(l))
    if len(ms) != len(moments):
        sys.exit(f"tour: {binary} drew {len(ms)} frames, the script has {len(moments)}")
    # Each frame's end on the wall clock: the first frame's end plus the work of those after it
    # (in a script the frames follow each other without waiting).
    ends, t = [], first_ns
    for i, v in enumerate(ms):
        if i: t += int(v * 1e6)
        ends.append(t)
    per = {}
    j = 0
    samples = [s for s in samples if s[0] >= first_ns]
    for i in range(1, len(ms)):
        m = per.setdefault(moments[i], {"ms": [], "rss": 0, "late": 0})
        m["ms"].append(ms[i])
        m["late"] += late.get(i, 0)
        while j < len(samples) and samples[j][0] <= ends[i]:
            m["rss"] = max(m["rss"], samples[j][1])
            j += 1
    rest = ms[1:]
    out = {"first": ms[0], "worst": max(rest), "p99": pct99(rest), "over": sum(x > 16.7 for x in rest),
           "frames": len(rest), "hwm": hwm / 1024, "late0": late.get(0, 0),
           "late": sum(c for f, c in late.items() if f > 0)}
    for k, m in per.items():
        out[(k, "worst")] = max(m["ms"])
        out[(k, "p99")] = pct99(m["ms"])
        out[(k, "over")] = sum(x > 16.7 for x in m["ms"])
        out[(k, "frames")] = len(m["ms"])
        out[(k, "rss")] = m["rss"] / 1024
        out[(k, "late")] = m["late"]
    return out

res = {(b, r): [] for b in bins for r in renderers}
for _ in range(reps):
    for r in renderers:
        for b in bins:
            res[(b, r)].append(run(b, r))

def med(rs, k):
    return statistics.median(x[k] for x in rs if k in x)

for r in renderers:
    base = res[(bins[0], r)]
    for bi, b in enumerate(bins):
        rs = res[(b, r)]
        print(f"\n{b} ({r}, median of {reps}): first frame {med(rs, 'first'):.1f} ms; after it "
              f"{int(med(rs, 'frames'))} frames, worst {med(rs, 'worst'):.1f} ms, p99 {med(rs, 'p99'):.2f} ms, "
              f"over 16.7 ms: {med(rs, 'over'):g}; late sprite draws {med(rs, 'late'):g} (first frame "
              f"{med(rs, 'late0'):g}); peak RSS {med(rs, 'hwm'):.1f} MB" +
              (f" (x{med(rs, 'hwm') / med(base, 'hwm'):.2f} of the first build)" if bi else ""))
        ratio = "  worst/1st  RSS/1st" if bi else ""
        print(f"  {'moment':<30} {'frames':>6} {'worst ms':>9} {'p99 ms':>7} {'>16.7':>5} {'late':>5} {'RSS MB':>7}{ratio}")
        for k in order:
            if (k, "worst") not in rs[0]: continue
            line = (f"  {k:<30} {int(med(rs, (k, 'frames'))):>6} {med(rs, (k, 'worst')):>9.1f} "
                    f"{med(rs, (k, 'p99')):>7.2f} {med(rs, (k, 'over')):>5g} {med(rs, (k, 'late')):>5g} "
                    f"{med(rs, (k, 'rss')):>7.1f}")
            if bi:
                line += (f"  {med(rs, (k, 'worst')) / med(base, (k, 'worst')):>9.2f}"
                         f"  {med(rs, (k, 'rss')) / max(1e-9, med(base, (k, 'rss'))):>7.2f}")
            print(line)
        if reps > 1:
            for x in rs:
                print(f"    run: first {x['first']:.1f}  worst {x['worst']:.1f}  p99 {x['p99']:.2f}  "
                      f"over16.7 {x['over']}  late {x['late']}  peak RSS {x['hwm']:.1f} MB")
PY
echo "load after: $(uptime | sed 's/.*load average/load average/')"
