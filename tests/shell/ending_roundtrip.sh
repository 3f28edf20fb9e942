#!/usr/bin/env bash
# The whole ending and the way back: a race that has just reached the final stage (as the main
# stage saves it when it asks for the final stage) runs the sprint, the egg, the statistics and
# the credits, the reset and the transition, and lands on the main stage with a new race, the
# collection and the language kept, "Ending" 2, "endingJustFinished" "false" and the review
# prompt up; its buttons lead to the store page. A second start asks no more.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefs="$tmp/p.sqlite3"
collection="2,2,0,1,0,0,0,2,0,0,0,0,0,0,0"

cat > "$tmp/ending.txt" <<EOS
pref Scene int 1
pref currentScore int 20000
pref myPoint int 1234
pref storeStatue text 5,4,3,2,1
pref playTime int 7384
pref totalClick int 4242
pref virusKill int 12
pref deadCount int 3
pref dicStatue text $collection
pref language text en
frames 1
dump
frames 7000
dump
press yesButton
press reviewButton
frames 2
dump
press closeButton
frames 2
dump
EOS
"$bin" --headless --scene final --script "$tmp/ending.txt" --prefs "$prefs" > "$tmp/out.jsonl" || fail "the ending run"
python3 - "$tmp/out.jsonl" "$collection" <<'PY' || fail "the ending run's dumps"
import json, sys
dumps = [json.loads(l) for l in open(sys.argv[1])]
collection = sys.argv[2]
start, back, review, closed = dumps
assert start["scene"] == "final", start["scene"]
assert start["labels"]["Canvas/creditText/playTimeRow/playTimeText"] == "2h 3m 4s"
assert start["labels"]["Canvas/creditText/totalClickRow/totalClickText"] == "4242"
assert back["scene"] == "main", back["scene"]
p = back["prefs"]
assert p["Ending"] == 2 and p["endingJustFinished"] == "false", p
# The collection stays; finishing the game unlocks entry 9 ("Ending" 2) on the first check.
kept = collection.split(",")
kept[9] = "1"
assert p["dicStatue"] == ",".join(kept) and p["language"] == "en", p
assert p["storeStatue"] == "0,0,0,0,0" and p["myPoint"] < 100, p
assert 390000000 <= back["state"]["textFunc.currentScore"] <= 400000000
assert back["state"]["Dictionary.dicStatue"] == [int(x) for x in kept]
log = [l["text"] for l in review["log"]]
assert any(l.startswith("store: opening http") for l in log), log
PY

# The next launch: the race goes on and the prompt stays away (pressing its button fails).
printf 'frames 5\npress yesButton\n' > "$tmp/again.txt"
if "$bin" --headless --scene main --script "$tmp/again.txt" --prefs "$prefs" > /dev/null 2> "$tmp/err.txt"; then
  fail "the review prompt showed again"
fi
grep -q "no active object named 'yesButton'" "$tmp/err.txt" || fail "unexpected error: $(cat "$tmp/err.txt")"
echo ok
