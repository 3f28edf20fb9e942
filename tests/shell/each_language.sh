#!/usr/bin/env bash
# Each language whole: a scripted tour of the screens in each of the eleven languages (the
# opening story, the race, the upgrade and swim stores, the dictionary, the achievements, the
# settings, the pause panel, the final stage at first place and the credits), checked on the
# labels the tour dumps: the story's captions, the words and units around the numbers and how
# the numbers are grouped, first place; and no label showing an English fragment, nor (in the
# languages of other scripts) any Latin letter outside proper names.
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/intro.txt" <<'EOS'
frames 60
dump
frames 180
dump
frames 180
dump
frames 180
dump
EOS
cat > "$tmp/main.txt" <<'EOS'
set store.storeStatue 29,3,0,0,0
set swimStore.storeStatue 4,2,1,0,0,0,0,0,0,0
set Dictionary.dicStatue 1,2,0,0,0,0,0,0,0,0,0,0,0,0,0
set textFunc.myPoint 200955
frames 40
tap
frames 40
dump
press storeOpenButton
frames 2
dump
key Escape
frames 2
press swimStoreOpenButton
frames 2
dump
key Escape
frames 2
press dicOpenButton
frames 2
dump
key Escape
frames 2
press achievementsButton
frames 2
dump
key Escape
frames 2
press settingsButton
frames 2
dump
key Escape
frames 2
press pauseButton
frames 2
dump
EOS
# The final stage from its slow-down to first place, with the race's statistics.
cat > "$tmp/final.txt" <<'EOS'
pref playTime int 7384
pref totalClick int 1234567
frames 2
set textfunc_s3.endingStage 1
set textfunc_s3.currentSwimLevel 3.2
frames 3
dump
EOS

for code in ja ko en zh zh-TW es ar fr de pt ru; do
  prefs="$tmp/$code.sqlite3"
  printf 'pref language text %s\nframes 1\n' "$code" > "$tmp/pre.txt"
  "$bin" --headless --script "$tmp/pre.txt" --prefs "$prefs" > /dev/null
  "$bin" --headless --script "$tmp/intro.txt" --prefs "$prefs" > "$tmp/intro_$code.jsonl"
  "$bin" --headless --script "$tmp/main.txt" --prefs "$prefs" --scene main > "$tmp/main_$code.jsonl"
  "$bin" --headless --script "$tmp/final.txt" --prefs "$prefs" --scene final > "$tmp/final_$code.jsonl"
done

python3 - "$tmp" <<'PY'
import json, re, sys
tmp = sys.argv[1]
NN = "\u202f"  # the narrow no-break space that groups French and Russian numbers
# code: story card 1, story card 4, points (a number of six digits), the price of fever
# bonus level 3 (1210), a completed upgrade's button, the price of the second swim style's
# next level (1130), an unread dictionary entry, the speed label at rest, the rate's unit,
# first place, play time 7384 s, total taps 1234567.
TABLE = {
 "en": ["Far, far away, an egg is waiting.", "Will it be you? Tap and swim!", r"\d{3},\d{3} point",
        "1,210point", "MAX", "1,130point", "NEW", "0μm/sec", r"/sec", "1st place!", "2h 3m 4s", "1,234,567"],
 "ja": ["遠い遠いところで、卵が待っています。", "それは君かも？タップして泳ごう！", r"\d{3},\d{3}ポイント",
        "1,210ポイント", "最大", "1,130ポイント", "新着", "0μm/秒", r"/秒", "1位！", "2時間3分4秒", "1,234,567"],
 "ko": ["저 멀리 먼 곳에서 알이 기다리고 있어요.", "주인공은 바로 당신! 화면을 탭해서 헤엄쳐요!", r"\d{3},\d{3} 포인트",
        "1,210 포인트", "최대", "1,130 포인트", "신규", "0μm/초", r"/초", "1등!", "2시간 3분 4초", "1,234,567"],
 "zh": ["在很远很远的地方，卵子正在等待。", "会是你吗？点击屏幕游起来吧！", r"\d{3},\d{3} 积分",
        "1,210 积分", "满级", "1,130 积分", "新", "0微米/秒", r"/秒", "第1名！", "2小时3分4秒", "1,234,567"],
 "zh-TW": ["在很遠很遠的地方，卵子正在等待。", "會是你嗎？點一下畫面游起來吧！", r"\d{3},\d{3} 點",
        "1,210 點", "滿級", "1,130 點", "新", "0微米/秒", r"/秒", "第1名！", "2小時3分4秒", "1,234,567"],
 "es": ["Muy, muy lejos, un óvulo está esperando.", "¿Serás tú? ¡Toca y nada!", r"\d{3}\.\d{3} puntos",
        "1.210 puntos", "MÁX.", "1.130 puntos", "NUEVO", "0 μm/s", r"/s", "¡1.er puesto!", "2 h 3 min 4 s", "1.234.567"],
 "ar": ["بعيدًا، بعيدًا جدًّا، تنتظر بويضة.", "هل ستكون أنت؟ انقر واسبح!", r"\d{3},\d{3} (نقطة|نقاط)",
        "1,210 نقاط", "الأقصى", "1,130 نقطة", "جديد", "0 ميكرومتر/ث", r"/ث", "المركز الأول!", "2 س 3 د 4 ث", "1,234,567"],
 "fr": ["Très, très loin, un ovule attend.", "Et si c'était vous ? Touchez et nagez !", r"\d{3}" + NN + r"\d{3} points",
        "1" + NN + "210 points", "MAX", "1" + NN + "130 points", "NOUVEAU", "0 μm/s", r"/s", "1re place !",
        "2 h 3 min 4 s", "1" + NN + "234" + NN + "567"],
 "de": ["Weit, weit weg wartet eine Eizelle.", "Wirst du es sein? Tippe und schwimm!", r"\d{3}\.\d{3} Punkte",
        "1.210 Punkte", "MAX", "1.130 Punkte", "NEU", "0 μm/s", r"/s", "Platz 1!", "2 Std. 3 Min. 4 Sek.", "1.234.567"],
 "pt": ["Muito, muito longe, um óvulo está esperando.", "Será você? Toque e nade!", r"\d{3}\.\d{3} pontos",
        "1.210 pontos", "MÁX.", "1.130 pontos", "NOVO", "0 μm/s", r"/s", "1º lugar!", "2 h 3 min 4 s", "1.234.567"],
 "ru": ["Далеко-далеко вас ждёт яйцеклетка.", "Может, это будете вы? Коснитесь и плывите!", r"\d{3}" + NN + r"\d{3} очк(о|а|ов)",
        "1" + NN + "210 очков", "МАКС.", "1" + NN + "130 очков", "НОВОЕ", "0 мкм/с", r"/с", "1-е место!",
        "2 ч 3 мин 4 с", "1" + NN + "234" + NN + "567"],
}

def dumps(name, code):
    return [json.loads(l)["labels"] for l in open(f"{tmp}/{name}_{code}.jsonl")]

def one(labels, suffix):
    found = [v for k, v in labels.items() if k.endswith(suffix)]
    assert len(found) == 1, f"{len(found)} labels end with {suffix}"
    return found[0]

# Proper names that read the same in every language: the language names on the language
# panels, the game's name, the libraries, fonts and licences in the credits.
PROPER = re.compile(r"/lang_[a-zA-Z-]+/name$|creditText/(lib|font)\d+$|creditText/(libLicence|fontLicence)\d+$|creditText/team\d+$")
ENGLISH = [r"\bpoints?\b", r"\b[Ll]v\.", r"/sec\b", r"\bNEW\b", r"\bMax\b", r"\bahead\b", r"\d+h \d+m \d+s", r"\bX \d"]
failures = []
for code, want in TABLE.items():
    intro, main, final = dumps("intro", code), dumps("main", code), dumps("final", code)[0]
    assert len(intro) == 4 and len(main) == 7, f"{code}: the tour dumped {len(intro)} and {len(main)} times"
    got = [one(intro[0], "card1/caption"), one(intro[3], "card4/caption"), one(main[0], "HUD/point_text"),
           one(main[1], "storeButtonText1"), one(main[1], "storeButtonText0"), one(main[2], "swimButtonText1"),
           one(main[3], "dicRow0/dicButton/dicButtonText"), one(main[0], "HUD/speed_text"),
           one(main[0], "overpass_text"), one(final, "HUD/score_text"), one(final, "playTimeText"),
           one(final, "totalClickText")]
    names = ["story card 1", "story card 4", "points", "price", "completed upgrade", "swim price", "unread entry",
             "speed", "rate", "first place", "play time", "total taps"]
    for i, (n, w, g) in enumerate(zip(names, want, got)):
        ok = re.fullmatch(w, g) if i == 2 else g.endswith(w) and re.match(r"\d", g) if i == 8 else g == w
        if not ok:
            failures.append(f"{code}: {n}: {g!r}, expected {w!r}")
    # Every label of every screen of the tour.
    for labels in intro + main + [final]:
        for path, text in labels.items():
            if PROPER.search(path) or not text:
                continue
            if code != "en":
                for pattern in ENGLISH:
                    if code == "fr" and pattern == r"\bpoints?\b":
                        continue  # French for points
                    if re.search(pattern, text):
                        failures.append(f"{code}: {path}: English fragment in {text!r}")
            if code in ("ja", "ko", "zh", "zh-TW", "ar", "ru"):
                latin = re.sub(r"μm|eggrace", "", text)  # the micrometre's symbol, the game's name
                if re.search(r"[A-Za-z]", latin):
                    failures.append(f"{code}: {path}: Latin letters in {text!r}")
for f in sorted(set(failures)):
    print("FAIL:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
