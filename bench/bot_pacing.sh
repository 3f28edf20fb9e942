#!/usr/bin/env bash
# How long a game takes: the focused and the casual bot play a fresh install each, and the
# play time at every milestone goes into one table (markdown), with each run's frames per
# second. Reports stay in OUT/focused and OUT/casual (report.md, report.json, position.svg).
#   bash bench/bot_pacing.sh BUILD [OUT] [SEED] [MILESTONE] [MAX_PLAY_HOURS]
# Defaults: OUT bot-pacing, seed 16, milestone new-race, at most 6 hours of play per run.
set -euo pipefail
build="${1:-build}"
out="${2:-bot-pacing}"
seed="${3:-16}"
until_milestone="${4:-new-race}"
hours="${5:-6}"
mkdir -p "$out"
for style in focused casual; do
  rm -rf "$out/$style" "$out/$style.sqlite3"*
  echo "== $style" >&2
  status=0
  "$build/eggrace" --headless --bot --bot-style "$style" --seed "$seed" --bot-until "$until_milestone" \
    --frames $((hours * 3600 * 60)) --prefs "$out/$style.sqlite3" --report "$out/$style" >&2 || status=$?
  [ "$status" -le 1 ] || exit "$status"  # 1: the milestone was not reached in time
done
python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
runs = {s: json.load(open("%s/%s/report.json" % (out, s))) for s in ("focused", "casual")}
def clock(t):
    t = int(t)
    return "%d:%02d:%02d" % (t // 3600, t // 60 % 60, t % 60)
order = []
for s in ("focused", "casual"):
    for m in runs[s]["milestones"]:
        if m["id"] not in order:
            order.append(m["id"])
labels = {m["id"]: m["label"] for s in runs for m in runs[s]["milestones"]}
at = {s: {m["id"]: m["playSeconds"] for m in runs[s]["milestones"]} for s in runs}
print("| milestone | focused | casual |")
print("|---|---:|---:|")
for i in order:
    print("| %s | %s | %s |" % (labels[i], *(clock(at[s][i]) if i in at[s] else "not reached" for s in ("focused", "casual"))))
for s in ("focused", "casual"):
    r = runs[s]
    print("| end of the %s run (%s) | %s | |" % (s, r["endReason"], clock(r["end"]["playSeconds"])) if s == "focused" else
          "| end of the %s run (%s) | | %s |" % (s, r["endReason"], clock(r["end"]["playSeconds"])))
print()
for s in ("focused", "casual"):
    r = runs[s]
    print("%s: %d frames in %.1f s of wall time, %.0f frames/s; taps %d, viruses killed %d, deaths %d, revivals %d"
          % (s, r["end"]["frame"], r["wall"]["seconds"], r["wall"]["framesPerSecond"], r["end"]["taps"],
             r["end"]["virusesKilled"], r["end"]["deaths"], r["end"]["revivals"]))
PY
