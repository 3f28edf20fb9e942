#!/usr/bin/env bash
# Reliability benchmark: a long headless race (taps, fevers, purchases) of FRAMES frames with
# the process's resident memory and the scene's object count sampled every 20,000 frames.
# Exits non-zero when either grows: after a warm-up tenth, the median of the last third of the
# samples must not pass the median of the first third (memory: by more than 3 % + 2 MiB;
# objects: by more than 2, the hearts and effects that come and go). The crowd legitimately
# swells and shrinks with the swim level, so the objects counted are those besides the
# competitors, and the competitors must stay within the crowd's maximum.
#
#   bash bench/soak.sh FRAMES [path-to-eggrace [--no-memory]]     (default build/eggrace)
#
# --no-memory leaves out the memory figure (a sanitizer build holds freed memory back on
# purpose); ctest runs a short soak so, the objects and the crowd still checked.
set -euo pipefail
frames="${1:?usage: bench/soak.sh FRAMES [path-to-eggrace [--no-memory]]}"
bin="${2:-$(dirname "$0")/../build/eggrace}"
memory=1
if [ "${3:-}" = --no-memory ]; then memory=0; elif [ -n "${3:-}" ]; then echo "soak: unknown option $3" >&2; exit 2; fi
[[ "$frames" =~ ^[0-9]+$ ]] && [ "$frames" -ge 200000 ] || { echo "soak: FRAMES must be a number >= 200000 (ten samples)" >&2; exit 2; }
[ -x "$bin" ] || { echo "soak: $bin is not a program (build first)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$bin" "$frames" "$tmp" "$memory" <<'EOF'
import json, os, subprocess, sys, time
binary, frames, tmp, memory = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4] == "1"
every = 20000
script = os.path.join(tmp, "soak.txt")
with open(script, "w") as f:
    # Upgrades start a few levels below their tops and are bought up before the race (the
    # health line's fairy sends more hearts at each level, which is no leak), so that the run
    # measures a steady state however short it is; the purchases during the race are refused
    # at the tops or buy the last levels.
    f.write("frames 1\nset store.storeStatue 25,15,99,145,10\nset textFunc.myPoint 200000000\n")
    for item in range(5):
        f.write(f"call store.BuyButtonCliced {item}\n" * 5)
    done, block = 1, 0
    while done < frames:
        block += 1
        # A few taps a second of game time, a purchase now and then.
        for _ in range(10):
            f.write("tap\nframes 20\n")
        if block % 10 == 0:
            f.write(f"call store.BuyButtonCliced {block // 10 % 5}\n")
        done += 200
        if done % every < 200:
            f.write("dump\n")
    f.write("quit\n")
page = os.sysconf("SC_PAGE_SIZE")
start = time.time()
p = subprocess.Popen([binary, "--headless", "--scene", "main", "--script", script, "--prefs", os.path.join(tmp, "soak.sqlite3")],
                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
samples = []  # (frame, rss MiB, objects besides the crowd, crowd)
for line in p.stdout:
    d = json.loads(line)
    with open(f"/proc/{p.pid}/statm") as s:
        rss = int(s.read().split()[1]) * page / (1 << 20)
    crowd = d["state"]["textFunc.currentEnemyCount"]
    samples.append((d["frame"], rss, d["objects"] - crowd, crowd))
err = p.stderr.read()
if p.wait() != 0:
    sys.exit(f"soak: the race failed ({p.returncode}): {err[-2000:]}")
secs = time.time() - start
if len(samples) < 10:
    sys.exit("soak: too few samples")
warm = len(samples) // 10
body = samples[warm:]
third = max(1, len(body) // 3)
first, last = body[:third], body[-third:]
median = lambda xs: sorted(xs)[len(xs) // 2]
rss1, rss2 = median([s[1] for s in first]), median([s[1] for s in last])
obj1, obj2 = median([s[2] for s in first]), median([s[2] for s in last])
print(f"soak: {samples[-1][0]} frames in {secs:.0f}s ({samples[-1][0] / secs:,.0f} frames/s), {len(samples)} samples")
print(f"soak: resident memory {samples[0][1]:.1f} MiB at the start, median {rss1:.1f} MiB in the first third, "
      f"median {rss2:.1f} MiB in the last third, max {max(s[1] for s in samples):.1f} MiB, {samples[-1][1]:.1f} MiB at the end")
crowd_max = max(s[3] for s in samples)
print(f"soak: scene objects besides the crowd: median {obj1} in the first third, median {obj2} in the last third, "
      f"{samples[-1][2]} at the end; crowd between {min(s[3] for s in samples)} and {crowd_max}")
failed = False
if memory and rss2 > rss1 * 1.03 + 2:
    print("soak: FAIL: resident memory grows"); failed = True
if obj2 > obj1 + 2:
    print("soak: FAIL: the object count grows"); failed = True
if crowd_max > 1200:
    print("soak: FAIL: the crowd passed its maximum of 1200"); failed = True
sys.exit(1 if failed else 0)
EOF
