#!/usr/bin/env bash
# Rewarded videos end to end in the main scene, headless: a swim style offered for a video,
# every way a video can end, the "no video" path of --ads none, and a revival after death.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() {  # run NAME [options...]: the script $tmp/NAME.txt on a fresh game, dumps to NAME.jsonl
  local name="$1"
  shift
  "$bin" --headless --scene main --script "$tmp/$name.txt" --prefs "$tmp/$name.sqlite3" "$@" > "$tmp/$name.jsonl" \
    2> "$tmp/$name.err" || fail "$name: $(cat "$tmp/$name.err")"
}

# A new game: style 1 is on offer; the video pays out a little after 60 frames.
printf '%s\n' 'frames 2' 'set textFunc.myPoint 777' 'call swimStore.BuyButtonClicked 1' 'dump' 'ads reward' \
  'call AdsLearnNewSwim.WatchAds' 'frames 1' 'dump' 'frames 62' 'dump' > "$tmp/reward.txt"
run reward
python3 - "$tmp/reward.jsonl" <<'PY' || fail "swim video paid out"
import json, sys
offer, card, after = [json.loads(l) for l in open(sys.argv[1])]
assert offer["state"]["textFunc.OnAds"] is True
assert offer["state"]["swimStore.storeStatue"][1] == 0
assert any(k.endswith("AdsPanel/adsCard/AdsTitle") for k in offer["labels"]), "the offer panel is up"
assert any(k.startswith("BreakCard/") for k in card["labels"]), "the break card is on screen"
s = after["state"]
assert s["swimStore.storeStatue"][:3] == [1, 2, 0], s["swimStore.storeStatue"]
# Nothing charged (the race itself may have earned a point or two meanwhile).
assert 777 <= s["textFunc.myPoint"] < 777 + 970, s["textFunc.myPoint"]
assert s["textFunc.OnAds"] is False
assert s["textFunc.targetSwimLevel"] == 2
assert not any(k.startswith("BreakCard/") for k in after["labels"]), "the card closed"
texts = [l["text"] for l in after["log"]]
assert "ads swim watched" in texts and "levelLoaded :2" in texts, texts
PY

# Closed early: no reward, OnAds stays set until the offer panel is closed.
printf '%s\n' 'frames 2' 'call swimStore.BuyButtonClicked 1' 'ads close' 'call AdsLearnNewSwim.WatchAds' \
  'frames 100' 'dump' 'call AdsLearnNewSwim.ExitAdsPanel' 'dump' > "$tmp/close.txt"
run close
python3 - "$tmp/close.jsonl" <<'PY' || fail "closed early"
import json, sys
closed, exited = [json.loads(l) for l in open(sys.argv[1])]
assert closed["state"]["swimStore.storeStatue"][1] == 0
assert closed["state"]["textFunc.OnAds"] is True
assert exited["state"]["textFunc.OnAds"] is False
PY

# The service's failures: each logs its line and "ad failed", and the offer shows a notice.
for ending in unavailable fail; do
  printf '%s\n' 'frames 2' 'call swimStore.BuyButtonClicked 1' "ads $ending" 'call AdsLearnNewSwim.WatchAds' \
    'frames 2' 'dump' > "$tmp/$ending.txt"
  run "$ending"
  python3 - "$tmp/$ending.jsonl" "$ending" <<'PY' || fail "ending $ending"
import json, sys
d = json.loads(open(sys.argv[1]).read())
line = {"unavailable": "ad failed : RewardedVideoOnAdUnavailable",
        "fail": "ad failed : RewardedVideoOnAdShowFailedEvent"}[sys.argv[2]]
texts = [l["text"] for l in d["log"]]
assert line in texts and texts[-1] == "ad failed", texts
assert d["state"]["textFunc.OnAds"] is False
assert d["state"]["swimStore.storeStatue"][1] == 0
notice = [v for k, v in d["labels"].items() if k.endswith("/swimNotice")]
assert notice and notice[0], d["labels"]
PY
done

# No video at all: the three lines of a swim ad with no video.
printf '%s\n' 'frames 2' 'call swimStore.BuyButtonClicked 1' 'dump' 'call AdsLearnNewSwim.WatchAds' 'dump' > "$tmp/none.txt"
run none --ads none
python3 - "$tmp/none.jsonl" <<'PY' || fail "--ads none"
import json, sys
_, d = [json.loads(l) for l in open(sys.argv[1])]
assert [l["text"] for l in d["log"]] == ["show ads (isSwimAd : True)", "ad failed : ! isRewardedVideoAvailable", "ad failed"], d["log"]
assert d["state"]["textFunc.OnAds"] is False
PY

# Death and revival through the break card: the last save comes back, one more revival.
printf '%s\n' 'frames 2' 'set textFunc.myPoint 1234' 'frames 30' 'set Health.hitPoint 5000' 'frames 3' 'dump' \
  'set textFunc.myPoint 99' 'call textFunc.ShowAd' 'frames 62' 'dump' 'frames 2' 'dump' > "$tmp/revive.txt"
run revive
python3 - "$tmp/revive.jsonl" <<'PY' || fail "revival"
import json, sys
dead, revived, later = [json.loads(l) for l in open(sys.argv[1])]
assert dead["state"]["textFunc.dead"] is True
assert any(k.endswith("deadPanel/deadCard/deadTitle") for k in dead["labels"]), "the death panel is up"
s = revived["state"]
assert s["textFunc.dead"] is False and s["textFunc.deadCount"] == 1, (s["textFunc.dead"], s["textFunc.deadCount"])
# The saved 1234 came back (a point or two may have been earned since).
assert 1234 <= s["textFunc.myPoint"] < 1300, s["textFunc.myPoint"]
assert later["state"]["Health.health"] == later["state"]["Health.maxHealth"]
PY
echo "swim ads: ok"
