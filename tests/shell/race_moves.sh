#!/usr/bin/env bash
# The race moves when tapped: the crowd reaches its target and the position falls.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  echo "set swimStore.multipleier 1"
  echo "set textFunc.tailPowerBonus 3"
  echo "frames 2"
  echo "dump"
  for i in $(seq 100); do echo "tap"; echo "frames 6"; done
  echo "dump"
} > "$tmp/race.txt"
"$bin" --headless --scene main --script "$tmp/race.txt" --prefs "$tmp/p.sqlite3" --seed 11 > "$tmp/out.txt"
python3 - "$tmp/out.txt" <<'PY'
import json, sys
a, b = [json.loads(l) for l in open(sys.argv[1])]
s0, s1 = a["state"], b["state"]
assert b["scene"] == "main", b["scene"]
assert s1["textFunc.currentEnemyCount"] == s1["textFunc.targetEnemyCount"], (s1["textFunc.currentEnemyCount"], s1["textFunc.targetEnemyCount"])
assert s1["textFunc.currentScore"] < s0["textFunc.currentScore"], (s0["textFunc.currentScore"], s1["textFunc.currentScore"])
assert s1["textFunc.myPoint"] > 0
print("race moves: position %d -> %d, %d points, %d competitors" % (
    s0["textFunc.currentScore"], s1["textFunc.currentScore"], s1["textFunc.myPoint"], s1["textFunc.currentEnemyCount"]))
PY
