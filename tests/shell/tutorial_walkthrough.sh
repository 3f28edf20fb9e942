#!/usr/bin/env bash
# A new game played through the whole tutorial as a player would: taps, fevers (forced by
# filling the gauge), purchases in the stores with enough points, viruses killed by tapping
# them as they close in on the cell. Every tutorial message must show in the balloon along the
# way, the tutorial must end at step 10 and the first trivia entry must unlock.
set -euo pipefail
bin="$1"
src="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - "$tmp/walk.txt" <<'PY'
import math, sys
out = []
def w(*lines): out.extend(lines)
def wait(frames, taps=False):
    # One dump per periodic check, so that no balloon message goes by unseen.
    for _ in range(frames // 30):
        if taps: w("tap")
        w("frames 30", "dump")
def fever():
    w("set textFunc.feverPoint 100000", "frames 1")
    wait(420, taps=True)  # the fever and its cool time
def kill_viruses(frames):
    # A ring of taps around the cell: every virus crosses it on its way in.
    ring = [f"tap-at {-1.44 + 1.4 * math.cos(a * math.pi / 12):.3f} {1.4 * math.sin(a * math.pi / 12):.3f}"
            for a in range(24)]
    for f in range(frames):
        w(*ring, "frames 1")
        if f % 30 == 29: w("dump")

w("frames 150", "dump")
for _ in range(20): w("tap")
fever()                                   # steps 0 and 1: the first fever, then STRING_009
w("set textFunc.myPoint 200", "call store.OpenStore")
for _ in range(10): w("call store.BuyButtonCliced 3")  # tail power until it is too dear
w("call store.CloseStore")
wait(90)                                  # step 2: STRING_010
fever()                                   # step 3: STRING_011, the points for a swim style
w("call swimStore.OpenStore", "call swimStore.BuyButtonClicked 0", "call swimStore.CloseStore")
wait(90)                                  # step 4: STRING_012
fever()                                   # step 5: STRING_013 and two viruses
kill_viruses(1500)                        # step 6: STRING_014 after two kills
fever()                                   # step 7: STRING_015
w("set textFunc.myPoint 1000", "call store.OpenStore", "call store.BuyButtonCliced 4", "call store.CloseStore")
wait(90)                                  # step 8: STRING_016 without another fever
fever()                                   # step 9: STRING_017
wait(90)                                  # the first trivia entry unlocks
w("dump", "quit")
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY

"$bin" --headless --scene main --seed 7 --script "$tmp/walk.txt" --prefs "$tmp/p.sqlite3" > "$tmp/out.jsonl" 2> "$tmp/err.txt" \
  || fail "script run: $(tail -5 "$tmp/err.txt")"

python3 - "$tmp/out.jsonl" "$src/assets/strings/en/UI.tutorial.json" "$src/assets/strings/en/UI.dictionary.json" <<'PY' || fail "walkthrough"
import json, sys
texts = json.load(open(sys.argv[2]))
trivia = json.load(open(sys.argv[3]))
dumps = [json.loads(l) for l in open(sys.argv[1])]
seen, order = set(), []
for d in dumps:
    label = d["labels"].get("Canvas/balloon/balloonText", "")
    for k, v in texts.items():
        if label == v and k not in seen:
            seen.add(k); order.append((k, d["state"]["textFunc.tutorial"], d["frame"]))
want = [f"STRING_0{i:02d}" for i in range(9, 18)]
missing = [k for k in want if k not in seen]
assert not missing, f"never in the balloon: {missing}; seen {order}"
assert [k for k, _, _ in order] == want, f"out of order: {order}"
last = dumps[-1]["state"]
assert last["textFunc.tutorial"] == 10, last["textFunc.tutorial"]
assert last["Dictionary.dicStatue"][0] == 1, last["Dictionary.dicStatue"]
assert last["textFunc.virusKill"] >= 2, last["textFunc.virusKill"]
notice = dumps[-1]["labels"].get("Canvas/PANEL/noticeTitle")
assert notice == "[ " + trivia["dicName_0"] + " ]", notice
print("walkthrough:", " ".join(f"{k}@step{s}/frame{f}" for k, s, f in order))
PY
