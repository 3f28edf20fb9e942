#!/usr/bin/env bash
# From an empty preferences file through the whole intro in a headless script: the language
# panel (Arabic), the opening, the start button, the day-to-night step, and into the race.
# A later launch skips the panel; with a race saved the skip button leads to the race.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$tmp/first.txt" <<'S'
frames 3
dump
press lang_ar
frames 1
dump
press confirmButton
frames 630
dump
press startButton
frames 100
dump
press bg
frames 420
dump
S
"$bin" --headless --script "$tmp/first.txt" --prefs "$tmp/p.sqlite3" > "$tmp/first.jsonl" || fail "first launch run"
python3 - "$tmp/first.jsonl" <<'EOF' || fail "first launch"
import json, sys
d = [json.loads(l) for l in open(sys.argv[1])]
panel, chosen, held, day, race = d
title = "Canvas/Intro/LangPanel/panel/title"
assert panel["scene"] == "intro", panel["scene"]
assert panel["prefs"]["language"] == "en", "the panel's selector stores the marked language"
assert panel["labels"][title] == "Choose your language", panel["labels"][title]
assert chosen["prefs"]["language"] == "ar"
assert chosen["labels"][title] == "اختر لغتك", "texts follow the choice at once"
assert held["labels"]["Canvas/Intro/gamePanel/startButton/label"] == "ابدأ"
assert day["state"]["MyAnimation.showText"] is True
assert day["state"]["MagicSound.play"] is False, "the magic sound was played"
assert race["scene"] == "main", race["scene"]
assert race["prefs"]["language"] == "ar"
assert not [l for l in race["log"] if l["level"] == "error"], race["log"]
EOF

# A later launch: no panel, the opening starts at once; "Scene" 1 shows the skip button.
printf '%s\n' 'pref Scene int 1' 'frames 3' 'dump' 'press skipbtn' 'frames 90' 'dump' > "$tmp/later.txt"
"$bin" --headless --script "$tmp/later.txt" --prefs "$tmp/p.sqlite3" > "$tmp/later.jsonl" || fail "later launch run"
python3 - "$tmp/later.jsonl" <<'EOF' || fail "later launch"
import json, sys
start, race = [json.loads(l) for l in open(sys.argv[1])]
assert start["scene"] == "intro"
assert race["scene"] == "main", race["scene"]
EOF

# --scene main still starts the race directly.
printf '%s\n' 'frames 2' 'dump' > "$tmp/main.txt"
"$bin" --headless --scene main --script "$tmp/main.txt" --prefs "$tmp/q.sqlite3" > "$tmp/main.jsonl" || fail "--scene main run"
python3 -c '
import json, sys
d = json.loads(open(sys.argv[1]).readline())
assert d["scene"] == "main", d["scene"]' "$tmp/main.jsonl" || fail "--scene main"
echo "intro flow: ok"
