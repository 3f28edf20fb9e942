// bench/web_memory.sh: the browser build played in real time for a while, as a player would
// (a touch every quarter second, the store and the dictionary opened and closed now and then),
// with the memory sampled every 30 s: the game's WebAssembly memory, the page's JavaScript heap
// and the tab's resident memory. Flat means the second half of the run adds nothing that the
// first half had not reached.
//   node memory.js DIST MINUTES
'use strict';
const fs = require('fs');
const { launch } = require('../../tests/web/browser');
const { createServer } = require('../../tools/web/serve');

const [dist, minutesArg] = process.argv.slice(2);
const minutes = Number(minutesArg || 10);
const WIDTH = 540;
const HEIGHT = 960;
// A new player's way in: the language panel, the story, the start button, the day-to-night step.
const TO_RACE = 'seed 7\nframes 3\npress lang_en\nframes 1\npress confirmButton\nframes 630\n' +
  'press startButton\nframes 100\npress bg\nframes 420\n';
const PANELS = ['call store.OpenStore\nframes 40\nkey Escape\nframes 20\n',
  'call Dictionary.OpenStore\nframes 40\nkey Escape\nframes 20\n',
  'call swimStore.OpenStore\nframes 40\nkey Escape\nframes 20\n'];

// Resident memory of the renderer processes under the browser (the tab's own memory).
function rendererRssMb(rootPid) {
  const kids = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  let kb = 0;
  const walk = (pid) => {
    for (const k of kids.get(pid) || []) {
      try {
        const cmd = fs.readFileSync(`/proc/${k}/cmdline`, 'utf8');
        if (cmd.includes('--type=renderer')) {
          const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${k}/status`, 'utf8'));
          if (m) kb += Number(m[1]);
        }
      } catch { /* gone */ }
      walk(k);
    }
  };
  walk(rootPid);
  return kb / 1024;
}

(async () => {
  const server = createServer(dist);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const { browser, close } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: WIDTH, height: HEIGHT, hasTouch: true, isMobile: true });
    // Held until the script has set the language and skipped the opening, then real time.
    await page.goto(url + '?hold');
    await page.evaluate(() => window.eggrace.ready);
    const warm = await page.evaluate((s) => window.eggrace.run(s), TO_RACE);
    if (warm.status !== 0) throw new Error('the way into the race failed: ' + warm.error);
    await page.evaluate(() => window.eggrace.hold(false));
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const sample = async (t) => {
      const wasmMb = await page.evaluate(() => window.Module.HEAPU8.buffer.byteLength / 1048576);
      const { metrics } = await cdp.send('Performance.getMetrics');
      const js = metrics.find((m) => m.name === 'JSHeapUsedSize').value / 1048576;
      return { t, wasmMb, jsMb: js, rssMb: rendererRssMb(browser.process().pid) };
    };
    const samples = [await sample(0)];
    const start = Date.now();
    const end = start + minutes * 60000;
    let nextSample = start + 30000;
    let nextPanel = start + 20000;
    let panel = 0;
    const touch = async (type, points) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    while (Date.now() < end) {
      const p = [{ x: WIDTH / 2 + ((Date.now() / 37) % 120) - 60, y: HEIGHT * 0.55 }];
      await touch('touchStart', p);
      await touch('touchEnd', []);
      await new Promise((r) => setTimeout(r, 250));
      if (Date.now() >= nextPanel) {
        const r = await page.evaluate((s) => window.eggrace.run(s), PANELS[panel++ % PANELS.length]);
        if (r.status !== 0) throw new Error('a panel script failed: ' + r.error);
        nextPanel += 45000;
      }
      if (Date.now() >= nextSample) {
        samples.push(await sample(Math.round((Date.now() - start) / 1000)));
        nextSample += 30000;
      }
    }
    const dump = await page.evaluate(() => window.eggrace.dump());
    console.log(`played ${minutes} min in real time: position ${dump.prefs.currentScore}, ` +
      `${dump.state['textFunc.currentEnemyCount']} competitors, swim level ${dump.state['textFunc.currentSwimLevel']}`);
    console.log('   s   wasm MB   JS heap MB   tab RSS MB');
    for (const s of samples) {
      console.log(`${String(s.t).padStart(4)}  ${s.wasmMb.toFixed(1).padStart(8)}  ${s.jsMb.toFixed(1).padStart(11)}  ${s.rssMb.toFixed(1).padStart(11)}`);
    }
    const half = samples.filter((s) => s.t <= minutes * 30);
    const late = samples.filter((s) => s.t > minutes * 30);
    const peak = (v, k) => Math.max(...v.map((s) => s[k]));
    if (late.length) {
      for (const k of ['wasmMb', 'jsMb', 'rssMb']) {
        console.log(`${k}: first half peak ${peak(half, k).toFixed(1)}, second half peak ${peak(late, k).toFixed(1)} ` +
          `(${(peak(late, k) - peak(half, k)).toFixed(1)} MB more)`);
      }
    }
  } finally {
    await close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
