#!/usr/bin/env bash
# The headless runner end to end: frames and dump, script errors, a damaged preferences file,
# a broken scene file.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 120 frames and a dump.
printf 'frames 120\ndump\n' > "$tmp/s1.txt"
out=$("$bin" --headless --scene main --script "$tmp/s1.txt" --prefs "$tmp/p1.sqlite3")
echo "$out" | grep -q '"frame":120' || fail "dump after 120 frames: $out"
[ "$(echo "$out" | wc -l)" -eq 1 ] || fail "one line per dump"

# A script error names the line and exits 2; the file keeps what the last save wrote.
printf 'frames 5\nbogus 3\n' > "$tmp/s2.txt"
set +e
"$bin" --headless --scene main --script "$tmp/s2.txt" --prefs "$tmp/p2.sqlite3" 2> "$tmp/err.txt" >/dev/null
rc=$?
set -e
[ $rc -eq 2 ] || fail "script error exit status $rc"
grep -q 's2.txt:2: unknown command' "$tmp/err.txt" || fail "error line: $(cat "$tmp/err.txt")"

# A garbage preferences file is moved aside with one error line, and the run succeeds.
head -c 3000 /dev/urandom > "$tmp/bad.sqlite3"
"$bin" --headless --scene main --script "$tmp/s1.txt" --prefs "$tmp/bad.sqlite3" > "$tmp/out3.txt" 2> "$tmp/err3.txt" || fail "run on a garbage file"
ls "$tmp"/bad.sqlite3.corrupt-* >/dev/null 2>&1 || fail "garbage file not moved aside"
grep -q 'moved it to' "$tmp/err3.txt" || fail "no error line naming the moved file: $(cat "$tmp/err3.txt")"
grep -q '"frame":120' "$tmp/out3.txt" || fail "run after moving the garbage aside"
# A scene file that cannot be built stops the game at start-up, naming file, node and field.
src="$2"
mkdir -p "$tmp/assets"
cp -r "$src/assets/." "$tmp/assets/"
sed -i 's/"fontSize": 84/"fontSize": "big"/' "$tmp/assets/scenes/main.json"
set +e
EGGRACE_ASSETS="$tmp/assets" "$bin" --headless --scene main --script "$tmp/s1.txt" --prefs "$tmp/p4.sqlite3" > "$tmp/out4.txt" 2> "$tmp/err4.txt"
rc=$?
set -e
[ $rc -eq 3 ] || fail "broken scene file exit status $rc"
grep -q 'scenes/main.json: Canvas/HUD/score_text: TextLabel.fontSize: expected a number' "$tmp/err4.txt" \
  || fail "broken scene message: $(cat "$tmp/err4.txt")"
[ ! -s "$tmp/out4.txt" ] || fail "a broken scene ran: $(cat "$tmp/out4.txt")"
echo "headless script: ok"
