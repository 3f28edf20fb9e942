// bench/web_compare.sh: the browser build's busiest frame against a PixiJS sprite test, in one
// headless Chromium, the two alternating, like for like: the same canvas size, every frame's
// work timed inside the page up to a complete picture (one pixel read back), frames run back
// to back (no animation-frame wait). Also the time from navigation to the game's first frame
// and the bytes a first visit transfers.
//   node compare.js DIST REPS
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('../../tests/web/browser');
const { createServer } = require('../../tools/web/serve');

const [dist, repsArg] = process.argv.slice(2);
const reps = Number(repsArg || 5);
const WIDTH = 540;
const HEIGHT = 960;
const SPRITES = 1300;
const here = __dirname;

// Into the race the short way, then the busiest part of a race: the largest crowd (1,200
// competitors) in a fever with HUD and balloon (the desktop benchmark's script); its frames
// from 240 on are measured.
const TO_RACE = 'seed 7\npref language text en\npref Scene int 1\nframes 3\npress skipbtn\nframes 90\n';
const FEVER = fs.readFileSync(path.join(here, '..', 'scripts', 'fever_1200.txt'), 'utf8');
const MEASURED_FROM = 240;

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}
const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;

async function listen(server) {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return `http://127.0.0.1:${server.address().port}/`;
}

async function gameFrame(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: WIDTH, height: HEIGHT });
  await page.goto(url + '?hold');
  await page.evaluate(() => window.eggrace.ready);
  const warm = await page.evaluate((s) => window.eggrace.run(s), TO_RACE);
  if (warm.status !== 0) throw new Error('the way into the race failed: ' + warm.error);
  const r = await page.evaluate((s) => window.eggrace.runTimed(s), FEVER + 'dump\n');
  if (r.status !== 0) throw new Error('the fever script failed: ' + r.error);
  const competitors = r.dumps[0].state['textFunc.currentEnemyCount'];
  await context.close();
  return { ms: mean(r.frameMs.slice(MEASURED_FROM)), frames: r.frameMs.length - MEASURED_FROM, competitors };
}

async function pixiFrame(browser, url, frames) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: WIDTH, height: HEIGHT });
  await page.goto(url + 'pixi.html');
  const ms = await page.evaluate((n, f) => window.pixiBench(n, f, 'enemy_swim_0.svg', 60, 25), SPRITES, frames + 60);
  await context.close();
  return mean(ms.slice(60));
}

async function firstVisit(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: WIDTH, height: HEIGHT });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  await page.waitForFunction(() => window.eggraceFirstFrameMs !== undefined, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.eggraceFirstFrameMs);
  // The offline copy is part of a first visit's transfer too.
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await new Promise((r) => setTimeout(r, 1000));
  await context.close();
  return { firstFrame, bytes };
}

(async () => {
  const game = createServer(dist);
  const gameUrl = await listen(game);
  // The peer's folder: PixiJS from npm and the game's competitor sprite.
  const peerDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'eggrace-pixi-'));
  fs.copyFileSync(path.join(here, 'pixi.html'), path.join(peerDir, 'pixi.html'));
  fs.copyFileSync(path.join(here, 'node_modules', 'pixi.js', 'dist', 'pixi.min.js'), path.join(peerDir, 'pixi.min.js'));
  fs.copyFileSync(path.join(here, '..', '..', 'assets', 'sprites', 'enemy_swim_0.svg'), path.join(peerDir, 'enemy_swim_0.svg'));
  const peer = createServer(peerDir);
  const peerUrl = await listen(peer);
  const { browser, close } = await launch();
  try {
    const ours = [];
    const theirs = [];
    const visits = [];
    let info = null;
    for (let i = 0; i < reps; i++) {
      const g = await gameFrame(browser, gameUrl);
      info = g;
      ours.push(g.ms);
      theirs.push(await pixiFrame(browser, peerUrl, g.frames));
      visits.push(await firstVisit(browser, gameUrl));
      console.log(`  run ${i + 1}: game ${g.ms.toFixed(2)} ms, PixiJS ${theirs[i].toFixed(2)} ms, ` +
        `first frame ${visits[i].firstFrame.toFixed(0)} ms`);
    }
    const o = median(ours);
    const t = median(theirs);
    console.log(`game frame (main stage, ${info.competitors} competitors, fever; ${WIDTH}x${HEIGHT}): ${o.toFixed(2)} ms`);
    console.log(`PixiJS ${require(path.join(here, 'node_modules', 'pixi.js', 'package.json')).version} frame ` +
      `(${SPRITES} sprites 60x25; ${WIDTH}x${HEIGHT}): ${t.toFixed(2)} ms`);
    console.log(`ratio game / PixiJS: ${(o / t).toFixed(2)} (medians of ${reps})`);
    console.log(`first frame after navigation: ${median(visits.map((v) => v.firstFrame)).toFixed(0)} ms (median)`);
    console.log(`first visit transfer: ${(median(visits.map((v) => v.bytes)) / 1048576).toFixed(2)} MiB ` +
      '(page, program, packed files, icons, and the offline copy)');
  } finally {
    await close();
    game.close();
    peer.close();
    fs.rmSync(peerDir, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
