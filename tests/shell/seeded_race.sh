#!/usr/bin/env bash
# The same seeded races (taps, store purchases, the largest crowd, a fever and its end) give
# exactly the dumps recorded before the frame loop and draw path were reworked for speed:
# faster must not mean different. A failure names the first dump and field that differ.
#
# To record new dumps after a deliberate change to what the game computes:
#   bash tests/shell/seeded_race.sh build/eggrace . --record
set -euo pipefail
bin="$1"
src="$2"
record="${3:-}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for seed in 4 7 11; do
  golden="$src/tests/data/seeded_race/seed$seed.jsonl"
  "$bin" --headless --script "$src/tests/data/seeded_race.txt" --prefs "$tmp/p$seed.sqlite3" \
    --seed "$seed" --scene main > "$tmp/seed$seed.jsonl"
  if [[ "$record" == "--record" ]]; then
    cp "$tmp/seed$seed.jsonl" "$golden"
    continue
  fi
  python3 - "$golden" "$tmp/seed$seed.jsonl" "$seed" <<'PY'
import json, sys
want = [json.loads(l) for l in open(sys.argv[1])]
got = [json.loads(l) for l in open(sys.argv[2])]
seed = sys.argv[3]
assert len(want) == len(got), f"seed {seed}: {len(got)} dumps, expected {len(want)}"
assert len(want) > 10
def walk(a, b, path):
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return f"{path}.{k}: only in {'recorded' if k in a else 'this run'}"
            d = walk(a[k], b[k], f"{path}.{k}")
            if d: return d
        return None
    return None if a == b else f"{path}: recorded {a!r}, now {b!r}"
for i, (w, g) in enumerate(zip(want, got)):
    d = walk(w, g, f"dump {i} (frame {w.get('frame')})")
    assert d is None, f"seed {seed}: {d}"
fevers = sum(1 for w in want if w["state"]["textFunc.onFever"])
assert fevers > 0, f"seed {seed}: the race never reaches a fever"
print(f"seed {seed}: {len(got)} dumps match ({fevers} in a fever)")
PY
done
