#!/usr/bin/env bash
# The whole ending and the way back, from the race: a saved race with some trivia unlocked is
# put at position 20 001 and the cell swims on; once the position has fallen to 20 000 the
# main stage asks for the final stage, which runs the sprint, the egg, the statistics and the
# credits, the reset and the transition, and lands on the main stage with a new race, the
# collection and the language kept, "Ending" 2, "endingJustFinished" "false" and the review
# prompt up; its buttons lead to the store page, which closes it. A second start asks no more.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefs="$tmp/p.sqlite3"
collection="2,2,0,1,0,0,0,2,0,0,0,0,0,0,0"

cat > "$tmp/ending.txt" <<EOS
pref Scene int 1
pref currentScore int 20500
pref myPoint int 1234
pref storeStatue text 3,0,0,0,0
pref playTime int 7384
pref totalClick int 4242
pref virusKill int 12
pref deadCount int 3
pref dicStatue text $collection
pref language text en
frames 5
set textFunc.currentScore 20001
dump
tap
tap
tap
tap
tap
frames 200
dump
frames 7000
dump
press yesButton
press reviewButton
frames 2
dump
EOS
"$bin" --headless --scene main --script "$tmp/ending.txt" --prefs "$prefs" > "$tmp/out.jsonl" || fail "the ending run"
python3 - "$tmp/out.jsonl" "$collection" <<'PY' || fail "the ending run's dumps"
import json, sys
dumps = [json.loads(l) for l in open(sys.argv[1])]
collection = sys.argv[2]
race, final, back, review = dumps
assert race["scene"] == "main" and race["state"]["textFunc.currentScore"] == 20001, race["scene"]
assert final["scene"] == "final", final["scene"]
# The statistics of the race just saved: 7384 s plus the few seconds played, the taps.
assert final["labels"]["Canvas/creditText/playTimeRow/playTimeText"].startswith("2h 3m "), final["labels"]
assert int(final["labels"]["Canvas/creditText/totalClickRow/totalClickText"].replace(",", "")) > 4242
assert final["labels"]["Canvas/creditText/virusKillRow/killText"] == "12"
assert back["scene"] == "main", back["scene"]
p = back["prefs"]
assert p["Ending"] == 2 and p["endingJustFinished"] == "false", p
# The collection stays as the race left it (which had the saved entries and the race's own
# unlocks); finishing the game unlocks entry 9 ("Ending" 2) on the first check.
at_move = final["prefs"]["dicStatue"].split(",")
assert all(a != "0" for a, b in zip(at_move, collection.split(",")) if b != "0"), at_move
kept = at_move
kept[9] = "1"
assert p["dicStatue"] == ",".join(kept) and p["language"] == "en", p
assert p["storeStatue"] == "0,0,0,0,0" and p["myPoint"] < 100, p
assert 390000000 <= back["state"]["textFunc.currentScore"] <= 400000000
assert back["state"]["Dictionary.dicStatue"] == [int(x) for x in kept]
log = [l["text"] for l in review["log"]]
assert any(l.startswith("store: opening http") for l in log), log
assert not any("AskForReview" in panel for panel in review["panels"]), review["panels"]
assert any("AskForReview" in panel for panel in back["panels"]), back["panels"]
PY

# The next launch: the race goes on and the prompt stays away (pressing its button fails).
printf 'frames 5\npress yesButton\n' > "$tmp/again.txt"
if "$bin" --headless --scene main --script "$tmp/again.txt" --prefs "$prefs" > /dev/null 2> "$tmp/err.txt"; then
  fail "the review prompt showed again"
fi
grep -q "no active object named 'yesButton'" "$tmp/err.txt" || fail "unexpected error: $(cat "$tmp/err.txt")"
echo ok
