#!/usr/bin/env bash
# Start-up in the window: time from launching eggrace to its first frame on screen, for a first
# launch (no saved language: the language panel) and for a launch with a saved language (each
# of the eleven, in turn), alternating; and the peak memory (RSS) during play: a short race with
# a fever (bench/scripts/race_fever.txt). Prints medians of REPS runs; with two BUILD_DIRs the
# runs alternate so both see the same load, and the later ones are shown against the first.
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
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null || { echo "startup: xvfb-run is missing (package xvfb)" >&2; exit 1; }
bins=()
for b in "${builds[@]}"; do
  [[ -x "$b/eggrace" ]] || { echo "startup: no $b/eggrace" >&2; exit 1; }
  bins+=("$(cd "$b" && pwd)/eggrace")
done

echo "load before: $(uptime | sed 's/.*load average/load average/'); $(nproc) cores"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
timeout 1800 xvfb-run -a -s "-screen 0 1080x1920x24" python3 - "$reps" "$here/scripts/race_fever.txt" "${bins[@]}" <<'PY'
import os, statistics, subprocess, sys, tempfile
reps, play, bins = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
langs = ["en", "ja", "ko", "zh", "zh-TW", "es", "ar", "fr", "de", "pt", "ru"]
# Peak RSS of this child alone: run it under a fresh python that reports its child's.
probe = ("import resource,subprocess,sys,time;t=time.time_ns();"
         "r=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);"
         "print(t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, r.returncode)")

def fresh(d):
    for f in os.listdir(d):
        os.remove(os.path.join(d, f))
    return os.path.join(d, "p.sqlite3")

def save_language(binary, prefs, d, lang):
    # Written the way the game writes it, by a first run.
    script = os.path.join(d, "s.txt")
    open(script, "w").write(f"pref language text {lang}\nquit\n")
    subprocess.run([binary, "--headless", "--script", script, "--prefs", prefs], capture_output=True, timeout=60)

def launch(binary, args, d):
    times = os.path.join(d, "t.txt")
    out = subprocess.run([sys.executable, "-c", probe, binary, *args, "--frame-times", times],
                         capture_output=True, text=True, timeout=300).stdout.split()
    if int(out[2]) != 0:
        sys.exit(f"startup: {binary} {' '.join(args)} failed ({out[2]})")
    first = int(open(times).readline().split()[-1])
    return (first - int(out[0])) / 1e6, int(out[1]) / 1024

def first_launch(binary, d):
    return launch(binary, ["--prefs", fresh(d), "--frames", "2"], d)[0]

def saved_launch(binary, d, lang):
    prefs = fresh(d)
    save_language(binary, prefs, d, lang)
    return launch(binary, ["--prefs", prefs, "--frames", "2"], d)[0]

def play_memory(binary, d):
    prefs = fresh(d)
    save_language(binary, prefs, d, "en")
    return launch(binary, ["--prefs", prefs, "--script", play, "--seed", "7", "--size", "540x960"], d)[1]

res = {b: {"first": [], "saved": {l: [] for l in langs}, "rss": []} for b in bins}
with tempfile.TemporaryDirectory() as d:
    for _ in range(reps):
        for lang in langs:  # a first launch, then a saved one, build after build
            for b in bins:
                res[b]["first"].append(first_launch(b, d))
                res[b]["saved"][lang].append(saved_launch(b, d, lang))
        for b in bins:
            res[b]["rss"].append(play_memory(b, d))
summary = {}
for b in bins:
    r = res[b]
    first = statistics.median(r["first"])
    saved = {l: statistics.median(v) for l, v in r["saved"].items()}
    rss = statistics.median(r["rss"])
    summary[b] = (first, max(saved.values()), rss)
    print(f"{b} (medians; {len(r['first'])} first launches, {reps} per saved language, {reps} races):")
    print(f"  first launch (language panel) to first frame: {first:.0f} ms")
    print("  saved language to first frame ms: " + ", ".join(f"{l} {saved[l]:.0f}" for l in langs))
    print(f"  worst saved language: {max(saved.values()):.0f} ms")
    print(f"  peak RSS over a short race with a fever: {rss:.1f} MB")
for b in bins[1:]:
    f0, s0, m0 = summary[bins[0]]
    f1, s1, m1 = summary[b]
    print(f"{b} / {bins[0]}: first launch {f1 / f0:.2f}, worst saved {s1 / s0:.2f}, peak RSS {m1 / m0:.2f}")
PY
echo "load after: $(uptime | sed 's/.*load average/load average/')"
