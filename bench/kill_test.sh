#!/usr/bin/env bash
# Saved progress survives the app being killed at any moment. A long headless race (taps,
# purchases, scripted counters) is killed with SIGKILL N times at different moments; after each
# kill the preferences file must pass SQLite's integrity check, hold every key once and the
# values of one single save, and the game must resume from it with a working store and no
# error line. The first six kills come at fixed moments, the rest at random ones.
#
#   bash bench/kill_test.sh N [path-to-eggrace]     (default build/eggrace)
#
# ctest runs a few kills; a long run (200 or more) is the reliability benchmark.
#
# How a torn save shows: within one save several keys move together.
#   - virusKill = deadCount = k, the script's step counter, set together every step;
#     dicStatue is fifteen times k % 7 + 1 (never 0, which an unlock would change); a tail
#     power level is bought every 8th step, so storeStatue[3] = min(149, k / 8) and
#     tailPowerBonus is that level's power.
#   - Every competitor overtaken moves one from currentScore to myPoint and every purchase
#     takes its price from myPoint, so currentScore + myPoint + (prices paid) stays at the
#     start total. Only competitors left behind by the view narrowing at start-up add to it,
#     a few per launch in its first frames; every launch dumps once those are over, so the
#     expected total is known exactly. A save mixing two moments differs by a whole save
#     interval of overtakes (tens to hundreds) or by a price.
# The killed races never end by themselves (the script idles after its steps), so the kill
# lands in a running game on a machine of any speed.
set -euo pipefail
usage="usage: bench/kill_test.sh N [path-to-eggrace]"
kills="${1:?$usage}"
bin="${2:-$(dirname "$0")/../build/eggrace}"
[[ "$kills" =~ ^[0-9]+$ ]] && [ "$kills" -gt 0 ] || { echo "$usage" >&2; exit 2; }
[ -x "$bin" ] || { echo "kill_test: $bin is not a program (build first)" >&2; exit 2; }
tmp=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefs="$tmp/race.sqlite3"

# Tail power prices and powers, as the game's own store shows them.
python3 - "$tmp/prices.txt" <<'EOF'
import sys
with open(sys.argv[1], "w") as f:
    f.write("frames 1\n")
    for level in range(150):
        f.write(f"set store.storeStatue 29,0,0,{level},0\ncall store.UpdateText\ndump\n")
EOF
"$bin" --headless --scene main --script "$tmp/prices.txt" --prefs "$tmp/prices.sqlite3" > "$tmp/prices.jsonl" \
  || fail "price listing run"
python3 - "$tmp/prices.jsonl" "$tmp/table.json" <<'EOF' || fail "price listing"
import json, sys
prices, powers = [], []
for line in open(sys.argv[1]):
    d = json.loads(line)
    label = [v for k, v in d["labels"].items() if k.endswith("/upgradeButton/storeButtonText3")]
    assert len(label) == 1, "no tail power price label"
    text = label[0]
    prices.append(None if text == "MAX" else int(text[: -len("point")].replace(",", "")))  # English groups with ","
    powers.append(d["state"]["textFunc.tailPowerBonus"])
assert len(prices) == 150 and prices[149] is None and all(p is not None for p in prices[:149]), prices
assert sum(prices[:149]) < 30000000, "the start points must pay for every level"
json.dump({"prices": prices[:149], "powers": powers}, open(sys.argv[2], "w"))
EOF

# A race in progress with known totals: 390 000 000 ahead, 30 000 000 points, auto swim at the
# last level (every competitor is overtaken, none overtakes), nothing else bought. The tutorial
# is over, so that none of its steps sets the points.
start_total=420000000
printf '%s\n' 'frames 1' 'set textFunc.currentScore 390000000' 'set textFunc.myPoint 30000000' \
  'set store.storeStatue 29,0,0,0,0' 'call store.UpdateText' 'set textFunc.virusKill 0' 'set textFunc.deadCount 0' \
  'set Dictionary.dicStatue 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1' 'set textFunc.tutorial 10' 'quit' > "$tmp/setup.txt"
"$bin" --headless --scene main --script "$tmp/setup.txt" --prefs "$prefs" > /dev/null || fail "setup run"

# Reads the saved progress straight from the file (as the next launch will), checks that it
# is one save with the expected total ($1: what the launches so far added at start-up), and
# prints the step counter, the tail power level, the points, the play time, the clicks and the
# total (score + points + prices paid).
check_file() {
  python3 - "$prefs" "$tmp/table.json" "$start_total" "$1" <<'EOF'
import json, sqlite3, struct, sys
path, table, total, added = sys.argv[1], json.load(open(sys.argv[2])), int(sys.argv[3]), sys.argv[4]
db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
integrity = db.execute("PRAGMA integrity_check").fetchall()
assert integrity == [("ok",)], f"integrity check: {integrity}"
all_rows = db.execute("SELECT key, type, ival, sval FROM prefs").fetchall()
rows = {k: (t, i, s) for k, t, i, s in all_rows}
assert len(rows) == len(all_rows), "a key is stored twice"
db.close()
def get(key, want):
    assert key in rows, f"{key} missing"
    t, i, s = rows[key]
    assert t == want, f"{key} has type {t}, not {want}"
    if t == 1: return i
    if t == 2: return struct.unpack("<f", struct.pack("<I", i))[0]
    return s
f32 = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
ints = {k: get(k, 1) for k in ["Scene", "virusKill", "deadCount", "tutorial", "currentScore", "myPoint",
                                "swimAvailable", "playTime", "totalClick"]}
floats = {k: get(k, 2) for k in ["targetSwimLevel", "autoSpeed", "feverBonus", "feverDuration",
                                  "tailPowerBonus", "swimPowerBonus"]}
texts = {k: get(k, 3) for k in ["storeStatue", "swimStoreStatue", "dicStatue"]}
assert ints["Scene"] == 1, ints
k = ints["virusKill"]
assert ints["deadCount"] == k, f"deadCount {ints['deadCount']} with virusKill {k}"
assert texts["dicStatue"] == ",".join([str(k % 7 + 1)] * 15), f"dicStatue {texts['dicStatue']!r} with step {k}"
levels = [int(x) for x in texts["storeStatue"].split(",")]
assert len(levels) == 5 and levels[:3] == [29, 0, 0] and levels[4] == 0, texts["storeStatue"]
level = levels[3]
assert level == min(149, k // 8), f"tail power level {level} at step {k}"
assert floats["tailPowerBonus"] == f32(table["powers"][level]), f"tail power {floats['tailPowerBonus']} at level {level}"
assert floats["autoSpeed"] == 29, floats
assert texts["swimStoreStatue"] == "1,0,0,0,0,0,0,0,0,0", texts["swimStoreStatue"]
drift = ints["currentScore"] + ints["myPoint"] + sum(table["prices"][:level]) - total
assert added == "unknown" or drift == int(added), (
    f"score {ints['currentScore']} + points {ints['myPoint']} + paid {sum(table['prices'][:level])} "
    f"is {drift} away from the start total; the launches added {added} at start-up")
print(k, level, ints["myPoint"], ints["playTime"], ints["totalClick"], total + drift)
EOF
}

# What a launch added at start-up: the total in its dump (taken once the start-up is over)
# against the total in the file it started from.
added_by() {
  python3 - "$1" "$tmp/table.json" "$2" <<'EOF'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
table, before = json.load(open(sys.argv[2])), int(sys.argv[3])
if not lines:
    print("unknown")  # killed during its start-up (see the long script)
    sys.exit()
s = json.loads(lines[0])["state"]
level = s["store.storeStatue"][3]
print(s["textFunc.currentScore"] + s["textFunc.myPoint"] + sum(table["prices"][:level]) - before)
EOF
}

added=0
read -r step0 _ _ time0 _ total0 < <(check_file 0) || fail "after the setup run"
[ "$step0" -eq 0 ] || fail "setup saved step $step0"

# The long race: 20 quiet frames for the start-up and a dump, then step k sets the counters,
# buys every 8th step, taps and runs 20 frames; then it idles until it is killed. Fever points
# are cleared every step: a fever would change the view and the crowd mid-race. (The game
# saves at its first frame and then every 30: a launch killed before its dump ran no step, and
# its first frame may have saved what that frame added; the total is then taken as it is.)
long_script() {
  python3 - "$1" "$2" <<'EOF'
import sys
first, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w") as f:
    f.write("frames 20\ndump\n")
    for k in range(first, first + 5000):
        f.write(f"set textFunc.virusKill {k}\nset textFunc.deadCount {k}\n")
        f.write("set Dictionary.dicStatue " + ",".join([str(k % 7 + 1)] * 15) + "\n")
        if k % 8 == 0:
            f.write("call store.BuyButtonCliced 3\n")
        f.write("set textFunc.feverPoint 0\ntap\nframes 20\n")
    f.write("idle\n")
EOF
}

step=$step0
last_time=$time0
total=$total0
fixed=(0.3 0.8 0.15 1.3 0.5 2.0)
saves_seen=0
start=$SECONDS
for ((n = 1; n <= kills; n++)); do
  if [ "$n" -le "${#fixed[@]}" ]; then
    delay=${fixed[n - 1]}
  else
    delay=$(python3 -c "import random; print(f'{random.uniform(0.05, 1.5):.3f}')")
  fi
  long_script $((step + 1)) "$tmp/long.txt"
  "$bin" --headless --scene main --script "$tmp/long.txt" --prefs "$prefs" > "$tmp/long.jsonl" 2> "$tmp/long.err" &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null || fail "kill $n: the race ended before the kill after ${delay}s: $(cat "$tmp/long.err")"
  wait "$pid" 2>/dev/null || true
  pid=""
  launch_added=$(added_by "$tmp/long.jsonl" "$total")
  if [ "$launch_added" = unknown ]; then
    read -r saved_step level points play_time _ total < <(check_file unknown) || fail "kill $n: file after the kill at ${delay}s"
    [ "$saved_step" -eq "$step" ] || fail "kill $n: a race killed before its first step saved step $saved_step"
    added=$((total - start_total))
  else
    added=$((added + launch_added))
    read -r saved_step level points play_time _ total < <(check_file "$added") || fail "kill $n: file after the kill at ${delay}s"
  fi
  [ "$saved_step" -ge "$step" ] || fail "kill $n: step went back from $step to $saved_step"
  [ "$play_time" -ge "$last_time" ] || fail "kill $n: play time went back from $last_time to $play_time"
  if [ "$saved_step" -gt "$step" ]; then saves_seen=$((saves_seen + 1)); fi

  # Resume: the saved progress loads and the store opens on it.
  printf '%s\n' 'frames 1' 'call store.OpenStore' 'dump' > "$tmp/resume.txt"
  "$bin" --headless --scene main --script "$tmp/resume.txt" --prefs "$prefs" > "$tmp/resume.json" 2> "$tmp/resume.err" \
    || fail "kill $n: resume after the kill at ${delay}s: $(cat "$tmp/resume.err")"
  added=$((added + $(added_by "$tmp/resume.json" "$total")))
  python3 - "$tmp/resume.json" "$saved_step" "$level" "$points" <<'EOF' || fail "kill $n: resumed state after the kill at ${delay}s"
import json, sys
d = json.loads(open(sys.argv[1]).read().splitlines()[-1])
step, level, points = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
s = d["state"]
assert d["scene"] == "main", d["scene"]
assert s["textFunc.loaded"] is True
assert s["textFunc.virusKill"] == step and s["textFunc.deadCount"] == step, (s["textFunc.virusKill"], step)
assert s["store.storeStatue"] == [29, 0, 0, level, 0], s["store.storeStatue"]
# Only the first frame ran: nothing overtaken yet, nothing bought.
assert s["textFunc.myPoint"] == points, (s["textFunc.myPoint"], points)
title = [v for k, v in d["labels"].items() if k.endswith("/storeRow3/storeTitleText3")]
assert len(title) == 1, "no tail power title"
want = " Lv.MAX" if level == 149 else f" Lv.{level}"
assert title[0].endswith(want), (title[0], want)
assert not [l for l in d["log"] if l["level"] == "error"], d["log"]
EOF
  read -r step _ _ last_time _ total < <(check_file "$added") || fail "kill $n: file after resuming from the kill at ${delay}s"
  [ "$step" -eq "$saved_step" ] || fail "kill $n: the resume changed the step from $saved_step to $step"
  if [ $((n % 20)) -eq 0 ]; then echo "kill_test: $n kills, step $step"; fi
done
[ "$step" -gt "$step0" ] || fail "no save happened in any of the killed races"
moved=$(find "$tmp" -name '*.corrupt-*' | wc -l)
[ "$moved" -eq 0 ] || fail "$moved files were moved aside as unreadable"
echo "kill_test: $kills kills in $((SECONDS - start))s: 0 damaged files, 0 torn saves, $kills resumes ok;" \
  "$saves_seen kills came after a new save (last step $step)"
