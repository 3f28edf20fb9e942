#!/usr/bin/env bash
# The reset at the end of the final stage is one transaction of the store. The stage repeats it
# on every frame until the next scene opens; the game is killed (SIGKILL) at moments while it
# does. After every kill the preferences file holds either the finished race as it was before
# the reset, or exactly the five keys the reset writes ("dicStatue" and "language" as they were,
# "Ending" 1, "Scene" 2, "endingJustFinished" "true"), or (once the main stage has opened) a
# new race that kept the collection and the language. Never a store without the collection.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

collection="2,1,0,2,0,0,1,0,0,0,2,0,0,0,0"
cat > "$tmp/race.txt" <<EOS
pref Scene int 1
pref currentScore int 20000
pref myPoint int 777
pref storeStatue text 5,4,3,2,1
pref swimStoreStatue text 1,1,1,0,0,0,0,0,0,0
pref playTime int 7384
pref totalClick int 4242
pref virusKill int 12
pref deadCount int 3
pref dicStatue text $collection
pref language text de
EOS

# What the store reads as, in one line of JSON, and which of the allowed states that is.
classify() {
  python3 - "$1" "$collection" <<'PY'
import json, sqlite3, sys
path, collection = sys.argv[1], sys.argv[2]
db = sqlite3.connect(path)
rows = {}
for key, typ, ival, fval, sval in db.execute("SELECT key, type, ival, fval, sval FROM prefs"):
    rows[key] = sval if sval is not None else (fval if fval is not None and ival is None else ival)
five = {"dicStatue": collection, "language": "de", "Ending": 1, "Scene": 2, "endingJustFinished": "true"}
if rows == five:
    print("reset")
elif rows.get("dicStatue") != collection or rows.get("language") != "de":
    print("BROKEN " + json.dumps(rows, sort_keys=True))
elif rows.get("Ending") == 2:
    print("new-race")
elif rows.get("storeStatue") == "5,4,3,2,1" and rows.get("playTime") == 7384 and "Ending" not in rows:
    print("before")
else:
    print("BROKEN " + json.dumps(rows, sort_keys=True))
PY
}

# The stage repeats its reset until the transition replaces the scene, 1.2 s later. To kill it
# while it repeats on any machine, these runs use the final scene without its transition: the
# reset then repeats until the kill. (The assets are the shipped ones, only that file differs.)
src="$2/assets"
mkdir -p "$tmp/assets/scenes"
for f in "$src"/*; do [ "$(basename "$f")" = scenes ] || ln -s "$f" "$tmp/assets/"; done
for f in "$src"/scenes/*; do [ "$(basename "$f")" = final.json ] || ln -s "$f" "$tmp/assets/scenes/"; done
python3 - "$src/scenes/final.json" "$tmp/assets/scenes/final.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
before = len(scene["objects"])
scene["objects"] = [o for o in scene["objects"] if o["name"] != "Transition"]
assert len(scene["objects"]) == before - 1, "the final scene has no Transition object"
json.dump(scene, open(sys.argv[2], "w"))
PY

resets=0
for round in 1 2 3 4 5 6 7 8; do
  prefs="$tmp/p$round.sqlite3"
  "$bin" --headless --script "$tmp/race.txt" --prefs "$prefs" > /dev/null || fail "setting up the race"
  [ "$(classify "$prefs")" = "before" ] || fail "the finished race was not stored: $(classify "$prefs")"
  printf 'idle\n' > "$tmp/idle.txt"
  EGGRACE_ASSETS="$tmp/assets" "$bin" --headless --scene final --script "$tmp/idle.txt" --prefs "$prefs" > /dev/null 2>&1 &
  pid=$!
  # Wait (on the store itself, whatever the machine's speed) until the reset has been written,
  # then let it repeat a little longer before the kill.
  for _ in $(seq 1 600); do
    state=$(classify "$prefs" 2>/dev/null || echo busy)
    [ "$state" = "before" ] || [ "$state" = "busy" ] || break
    sleep 0.05
  done
  sleep "0.0$((RANDOM % 10))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  state=$(classify "$prefs")
  case "$state" in
    reset) resets=$((resets + 1)) ;;
    before) ;;
    *) fail "round $round: $state" ;;
  esac
  # SQLite's own check of the file: a kill mid-write leaves no damage behind.
  [ "$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('PRAGMA integrity_check').fetchone()[0])" "$prefs")" = "ok" ] \
    || fail "round $round: the file is damaged"
done
[ "$resets" -eq 8 ] || fail "only $resets of 8 kills landed while the reset repeated"
echo "ok: 8 kills while the reset repeated"
