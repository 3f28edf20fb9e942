# Runs inside one Xvfb for bench/game_compare.sh: interleaves testsprite2 and each eggrace build,
# REPS times per renderer, and prints the medians and ratios.
import os, re, signal, statistics, subprocess, sys, tempfile

reps, theirs, script, bins = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
size, sprites, first_measured = "540x960", 1300, 240


def testsprite(renderer, extra):
    env = dict(os.environ, SDL_RENDER_DRIVER=renderer, **extra)
    p = subprocess.Popen([theirs, "--geometry", size, "--renderer", renderer, str(sprites)],
                         cwd=os.path.dirname(theirs), env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    try:
        p.wait(timeout=6)
    except subprocess.TimeoutExpired:
        p.send_signal(signal.SIGINT)  # testsprite2 prints its rate when it quits
    out = p.communicate(timeout=30)[0]
    m = re.findall(r"([0-9.]+) frames per second", out)
    if not m:
        sys.exit("game_compare: testsprite2 gave no frame rate:\n" + out)
    return 1000.0 / float(m[-1])


def game(binary, renderer, extra):
    with tempfile.TemporaryDirectory() as d:
        times = os.path.join(d, "t.txt")
        env = dict(os.environ, SDL_RENDER_DRIVER=renderer, **extra)
        args = [binary, "--script", script, "--prefs", os.path.join(d, "p.sqlite3"), "--seed", "4", "--scene", "main",
                "--size", size, "--frame-times", times, "--renderer", renderer]
        r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=300)
        if r.returncode != 0 and "unknown option '--renderer'" in r.stderr:  # an older build
            r = subprocess.run(args[:-2], env=env, capture_output=True, text=True, timeout=300)
        if r.returncode != 0:
            sys.exit(f"game_compare: {binary} failed ({r.returncode}):\n{r.stderr}")
        v = [float(l) for l in open(times) if not l.startswith("#")]
        return statistics.fmean(v[first_measured:])


# The software renderer draws into the window's surface, which SDL shows through GL unless
# SDL_FRAMEBUFFER_ACCELERATION=0 (eggrace sets that for itself; testsprite2 does not). The
# second software line gives both sides the same: straight to X.
configs = [("software", "software", {}),
           ("software, both straight to X", "software", {"SDL_FRAMEBUFFER_ACCELERATION": "0"}),
           ("opengles2", "opengles2", {})]
for label, renderer, extra in configs:
    ts, ours = [], [[] for _ in bins]
    for _ in range(reps):
        ts.append(testsprite(renderer, extra))
        for i, b in enumerate(bins):
            ours[i].append(game(b, renderer, extra))
    t = statistics.median(ts)
    print(f"{label}: testsprite2 {sprites} sprites {size}: {t:.2f} ms per frame "
          f"(median of {reps}: {', '.join(f'{x:.2f}' for x in ts)})")
    for b, o in zip(bins, ours):
        m = statistics.median(o)
        print(f"{label}: game frame {b}: {m:.2f} ms (runs: {', '.join(f'{x:.2f}' for x in o)}); "
              f"ours / theirs {m / t:.2f}")
    sys.stdout.flush()
