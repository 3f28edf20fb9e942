#!/usr/bin/env bash
# A short bot run twice with one seed plays the same game: the same report, wall clock aside.
# Bad bot options are refused before anything runs.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for run in a b; do
  "$bin" --headless --bot --bot-style casual --seed 5 --frames 12000 --prefs "$tmp/$run.sqlite3" \
    --report "$tmp/$run" > /dev/null
done
python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]
a, b = [json.load(open("%s/%s/report.json" % (tmp, r))) for r in "ab"]
for r in (a, b):
    del r["wall"]
assert a == b, "the same seed played two games"
assert a["end"]["frame"] == 12000 and a["endReason"] == "frame limit", a["end"]
assert a["end"]["taps"] > 0
PY
status=0
for args in "--bot" "--headless --bot --bot-until nowhere" "--headless --bot --bot-style lazy" \
            "--headless --bot --report" "--headless --bot --script $tmp/a/report.md"; do
  # shellcheck disable=SC2086
  "$bin" $args --prefs "$tmp/c.sqlite3" > /dev/null 2> "$tmp/err.txt" || status=$?
  [ "$status" = 2 ] || { echo "'$args' gave status $status"; exit 1; }
  [ -s "$tmp/err.txt" ] || { echo "'$args' said nothing"; exit 1; }
  status=0
done
[ ! -e "$tmp/c.sqlite3" ]  # refused before the preferences were opened
echo "bot: same seed, same game; bad options refused"
