#!/usr/bin/env bash
# Start-up in the window: time from launching eggrace to its first frame on screen, and the
# peak memory (RSS) of a short run (30 frames) in each of the eleven languages. Prints medians
# of REPS runs per language; with two BUILD_DIRs the runs alternate so both see the same load.
#
#   bash bench/startup.sh [BUILD_DIR...] [-n REPS]      (REPS defaults to 10)
set -euo pipefail

reps=10
builds=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    -n) reps="$2"; shift 2 ;;
    *) builds+=("$1"); shift ;;
  esac
done
[[ ${#builds[@]} -gt 0 ]] || builds=(build)
command -v xvfb-run >/dev/null || { echo "startup: xvfb-run is missing (package xvfb)" >&2; exit 1; }
bins=()
for b in "${builds[@]}"; do
  [[ -x "$b/eggrace" ]] || { echo "startup: no $b/eggrace" >&2; exit 1; }
  bins+=("$(cd "$b" && pwd)/eggrace")
done

echo "load before: $(uptime | sed 's/.*load average/load average/')"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
timeout 1800 xvfb-run -a -s "-screen 0 1080x1920x24" python3 - "$reps" "${bins[@]}" <<'PY'
import os, resource, sqlite3, statistics, subprocess, sys, tempfile, time
reps, bins = int(sys.argv[1]), sys.argv[2:]
langs = ["en", "ja", "ko", "zh", "zh-TW", "es", "ar", "fr", "de", "pt", "ru"]

def run(binary, lang, d):
    prefs = os.path.join(d, "p.sqlite3")
    for f in os.listdir(d):
        os.remove(os.path.join(d, f))
    # The language saved by an earlier run: write it the way the game does, by a first run.
    script = os.path.join(d, "s.txt")
    open(script, "w").write(f"pref language text {lang}\nquit\n")
    subprocess.run([binary, "--headless", "--script", script, "--prefs", prefs], capture_output=True, timeout=60)
    times = os.path.join(d, "t.txt")
    # Peak RSS of this child alone: run it under a fresh python that reports its child's.
    probe = ("import resource,subprocess,sys,time;t=time.time_ns();"
             "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);"
             "print(t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe, binary, "--prefs", prefs, "--frames", "30",
                          "--frame-times", times], capture_output=True, text=True, timeout=120).stdout.split()
    launched, rss_kb = int(out[0]), int(out[1])
    first = int(open(times).readline().split()[-1])
    return (first - launched) / 1e6, rss_kb / 1024

res = {b: {l: ([], []) for l in langs} for b in bins}
with tempfile.TemporaryDirectory() as d:
    for _ in range(reps):
        for lang in langs:
            for b in bins:
                ms, mb = run(b, lang, d)
                res[b][lang][0].append(ms)
                res[b][lang][1].append(mb)
worst = {}
for b in bins:
    starts = {l: statistics.median(v[0]) for l, v in res[b].items()}
    rss = {l: statistics.median(v[1]) for l, v in res[b].items()}
    worst[b] = max(starts.values())
    print(f"{b} (median of {reps} per language):")
    print("  start to first frame ms: " + ", ".join(f"{l} {starts[l]:.0f}" for l in langs))
    print("  peak RSS MB:             " + ", ".join(f"{l} {rss[l]:.0f}" for l in langs))
    print(f"  worst language: start {worst[b]:.0f} ms, peak RSS {max(rss.values()):.0f} MB")
for b in bins[1:]:
    print(f"worst start, {b} / {bins[0]}: {worst[b] / worst[bins[0]]:.2f}")
PY
echo "load after: $(uptime | sed 's/.*load average/load average/')"
