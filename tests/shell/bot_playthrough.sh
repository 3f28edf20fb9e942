#!/usr/bin/env bash
# End to end: the focused bot plays a fresh install with a fixed seed through the whole game,
# the final stage and the credits into the next race, through the screen only. The report must hold every milestone in the order the game
# meets them, the log no error, and the preferences must be a whole store that holds what the
# bot bought.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Where the run ends, the milestones met on the way in their order, and others that must come
# somewhere before the end.
until_milestone="new-race"
expected="race-start first-fever tutorial-1 tutorial-2 tutorial-3 tutorial-4 tutorial-5 tutorial-6 tutorial-7 tutorial-8 tutorial-9 tutorial-10 position-300M position-200M position-100M position-10M position-1M position-20000 final-stage credits new-race"
also="swim-style-1 swim-style-2 first-virus-kill trivia-1 trivia-2 trivia-5 trivia-9 trivia-10"

"$bin" --headless --bot --bot-style focused --seed 16 --bot-until "$until_milestone" \
  --prefs "$tmp/p.sqlite3" --report "$tmp/report" > "$tmp/out.txt"
grep -q "^bot: play " "$tmp/out.txt"  # the progress line
for f in report.md report.json position.svg; do test -s "$tmp/report/$f"; done
"$bin" --export-save "$tmp/save.json" --prefs "$tmp/p.sqlite3" > /dev/null

python3 - "$tmp" "$until_milestone" "$expected" "$also" <<'PY'
import json, sqlite3, sys
tmp, until, expected, also = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
r = json.load(open(tmp + "/report/report.json"))
assert r["reachedUntil"] and r["endReason"] == "milestone", (r["reachedUntil"], r["endReason"])
ids = [m["id"] for m in r["milestones"]]
assert until in ids and r["milestones"][ids.index(until)]["frame"] == r["end"]["frame"], ids
frames = [m["frame"] for m in r["milestones"]]
assert frames == sorted(frames), frames
missing = [m for m in expected + also if m not in ids]
assert not missing, ("not reached", missing, ids)
order = [ids.index(m) for m in expected]
assert order == sorted(order), ("out of order", [ids[i] for i in sorted(order)])
assert r["errors"] == [], r["errors"]
end = r["end"]
assert end["taps"] > 0 and end["scene"] == "main", end
# The next race: a fresh start position and a reset store; the collection survives (below).
assert 390000000 <= end["position"] <= 400000000, end["position"]
assert end["storeLevels"] == [0, 0, 0, 0, 0], end["storeLevels"]

# The store: a readable SQLite file whose saved upgrades are the bot's.
db = sqlite3.connect(tmp + "/p.sqlite3")
assert db.execute("pragma integrity_check").fetchone()[0] == "ok"
db.close()
keys = json.load(open(tmp + "/save.json"))["keys"]
saved = {
    "storeStatue": keys["storeStatue"]["text"],
    "swimStoreStatue": keys["swimStoreStatue"]["text"],
    "currentScore": keys["currentScore"]["int"],
    "myPoint": keys["myPoint"]["int"],
}
seen = {
    "storeStatue": ",".join(str(v) for v in end["storeLevels"]),
    "swimStoreStatue": ",".join(str(v) for v in end["swimStates"]),
    "currentScore": end["position"],
    "myPoint": end["points"],
}
assert saved == seen, (saved, seen)
# The trivia entries it was told were NEW, it read; the ending kept them.
read = keys["dicStatue"]["text"].split(",").count("2")
assert read >= 5, keys["dicStatue"]["text"]
print("bot playthrough: %d milestones, %s at %s of play, %d taps, %.0f frames/s" % (
    len(ids), until, r["milestones"][ids.index(until)]["playSeconds"], end["taps"], r["wall"]["framesPerSecond"]))
PY
