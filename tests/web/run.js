// The browser version in a real browser: Debian's Chromium, headless, driven through its
// DevTools protocol against the build served on 127.0.0.1.
//   node run.js --dist DIR --desktop BIN [--only NAME[,NAME]] [--keep DIR]
// DIR is build-web/dist, BIN the desktop eggrace (its window frame and its headless runs are
// what the page is held to). Prints one line per case and "N passed, N failed" at the end;
// exits non-zero on any failure. --keep writes the screenshots there (to look at them).
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');
const { launch } = require('./browser');
const { createServer } = require('../../tools/web/serve');

const args = process.argv.slice(2);
function option(name) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
}
const dist = option('--dist');
const desktop = option('--desktop');
const only = option('--only') ? option('--only').split(',') : null;
const keep = option('--keep');
if (!dist || !desktop) {
  console.error('usage: node run.js --dist DIR --desktop BIN [--only NAME] [--keep DIR]');
  process.exit(2);
}
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'eggrace-web-test-'));
if (keep) fs.mkdirSync(keep, { recursive: true });

// Into the race the short way, as a later launch goes (tests/shell/intro_flow.sh): a saved
// intro step shows the skip button.
const TO_RACE = 'seed 7\npref language text en\npref Scene int 1\nframes 3\npress skipbtn\nframes 90\n';
// The whole intro of a first launch into the race: the language panel, the story, the start
// button, the day-to-night step.
const FIRST_RACE = 'seed 7\nframes 3\npress lang_en\nframes 1\npress confirmButton\nframes 630\n' +
  'press startButton\nframes 100\npress bg\nframes 420\n';

// A browser context of its own (a fresh profile: storage, service workers). Chromium may still
// be tearing down the previous case's context when this is asked for: asked once more then.
async function newContext(browser) {
  try {
    return await browser.createBrowserContext();
  } catch (e) {
    await new Promise((r) => setTimeout(r, 500));
    return browser.createBrowserContext();
  }
}

// Closes a case's context. Chromium can drop the session of a service worker's target while
// the context goes away and then answers "Session with given id not found": the context is
// gone all the same, which is all a case's cleanup needs.
async function closeContext(context) {
  await context.close().catch((e) => {
    if (!/Session with given id not found/.test(String(e))) throw e;
  });
}

// ---- the served build

async function serve() {
  const server = createServer(dist);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, url: `http://127.0.0.1:${server.address().port}/`, stop: () => new Promise((r) => server.close(r)) };
}

// A page of the game at `url`, its console kept for the failure message.
async function openGame(context, url, viewport = { width: 540, height: 960 }) {
  const page = await context.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(url);
  const started = await page.evaluate(() => window.eggrace.ready);
  assert.equal(started, true, 'the game started: ' + page.lines.join('\n'));
  return page;
}

async function run(page, script) {
  const r = await page.evaluate((s) => window.eggrace.run(s), script);
  assert.equal(r.status, 0, 'script ran: ' + r.error);
  return r.dumps;
}

async function dump(page) {
  return page.evaluate(() => window.eggrace.dump());
}

// ---- the desktop side

function headless(script) {
  const prefs = path.join(tmp, 'headless-' + Date.now() + '.sqlite3');
  const file = path.join(tmp, 'script.txt');
  fs.writeFileSync(file, script);
  try {
    const out = execFileSync(desktop, ['--headless', '--script', file, '--prefs', prefs], { encoding: 'utf8' });
    return out.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
  } finally {
    for (const f of fs.readdirSync(tmp)) if (f.startsWith(path.basename(prefs))) fs.rmSync(path.join(tmp, f));
  }
}

function desktopScreenshot(script, width, height) {
  const prefs = path.join(tmp, 'window.sqlite3');
  const shot = path.join(tmp, 'window.png');
  const file = path.join(tmp, 'window.txt');
  fs.writeFileSync(file, script + `screenshot ${shot}\n`);
  execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1280x24', desktop, '--script', file, '--prefs', prefs,
    '--size', `${width}x${height}`], { env: { ...process.env, LANG: 'en_US.UTF-8', LANGUAGE: '' }, stdio: 'pipe' });
  return PNG.sync.read(fs.readFileSync(shot));
}

// ---- pictures

function save(name, png) {
  if (keep) fs.writeFileSync(path.join(keep, name + '.png'), PNG.sync.write(png));
}

async function pageShot(page) {
  return PNG.sync.read(await page.screenshot({ type: 'png' }));
}

// Mean difference per channel (0..255) and the share of pixels off by more than 48 in any.
function compare(a, b) {
  assert.equal(a.width, b.width, 'same width');
  assert.equal(a.height, b.height, 'same height');
  let sum = 0;
  let far = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 3; c++) {
      const d = Math.abs(a.data[i + c] - b.data[i + c]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 48) far++;
  }
  const pixels = a.width * a.height;
  return { mean: sum / (pixels * 3), far: far / pixels };
}

// Whether a band along an edge is one flat dark colour (a letterbox bar).
function flatEdge(png, edge) {
  const w = png.width;
  const h = png.height;
  const band = 4;
  const colours = new Set();
  let dark = 0;
  let count = 0;
  for (let k = 0; k < band; k++) {
    const n = edge === 'top' || edge === 'bottom' ? w : h;
    for (let j = 0; j < n; j += 3) {
      const x = edge === 'left' ? k : edge === 'right' ? w - 1 - k : j;
      const y = edge === 'top' ? k : edge === 'bottom' ? h - 1 - k : j;
      const i = (y * w + x) * 4;
      const [r, g, b] = [png.data[i], png.data[i + 1], png.data[i + 2]];
      colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      if (r + g + b < 24) dark++;
      count++;
    }
  }
  return colours.size <= 2 && dark === count;
}

// ---- real touches through the DevTools protocol

async function touch(page, x, y) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// ---- the cases

const cases = [];
function test(name, fn) {
  cases.push({ name, fn });
}

test('intro_draws_like_the_desktop_window', async ({ browser, url }) => {
  const script = 'frames 3\npress lang_en\nframes 1\npress confirmButton\nframes 240\n';
  const context = await newContext(browser);
  const page = await openGame(context, url + '?hold');
  const dumps = await run(page, script + 'dump\n');
  assert.equal(dumps[0].scene, 'intro');
  const web = await pageShot(page);
  const win = desktopScreenshot(script, 540, 960);
  save('intro-web', web);
  save('intro-window', win);
  const d = compare(web, win);
  console.log(`  intro: mean difference ${d.mean.toFixed(2)}/255, ${(d.far * 100).toFixed(2)}% of pixels far off`);
  assert.ok(d.mean < 6 && d.far < 0.03, `the page's frame differs from the window's: ${JSON.stringify(d)}`);
  await closeContext(context);
});

test('real_touches_raise_the_speed_as_headless_taps_do', async ({ browser, url }) => {
  const taps = 5;
  const context = await newContext(browser);
  const page = await openGame(context, url + '?hold', { width: 540, height: 960, hasTouch: true, isMobile: true });
  const before = await run(page, FIRST_RACE + 'dump\n');
  assert.equal(before[0].scene, 'main', 'the intro led into the race');
  for (let i = 0; i < taps; i++) await touch(page, 270, 560);
  const [web] = await run(page, 'frames 1\ndump\n');
  const [, desk] = headless(FIRST_RACE + 'dump\n' + 'tap\n'.repeat(taps) + 'frames 1\ndump\n');
  assert.ok(web.state['textFunc.mySpeed'] > before[0].state['textFunc.mySpeed'], 'the touches raised the speed');
  assert.equal(web.state['textFunc.mySpeed'], desk.state['textFunc.mySpeed'], 'the same speed as headless taps');
  assert.equal(web.state['textFunc.tempScore'], desk.state['textFunc.tempScore']);
  await closeContext(context);
});

test('a_purchase_in_the_store', async ({ browser, url }) => {
  const context = await newContext(browser);
  const page = await openGame(context, url + '?hold');
  const [start] = await run(page, TO_RACE + 'set textFunc.myPoint 100000\nframes 2\npress storeOpenButton\nframes 2\ndump\n');
  const [bought] = await run(page, 'press storeButton0\nframes 2\npress upgradeButton\nframes 2\ndump\n');
  assert.ok(bought.state['textFunc.myPoint'] < start.state['textFunc.myPoint'], 'the purchase was paid for');
  assert.equal(bought.state['store.storeStatue'][0], start.state['store.storeStatue'][0] + 1, 'the first upgrade was bought');
  await closeContext(context);
});

test('the_language_panel_in_arabic', async ({ browser, url }) => {
  const context = await newContext(browser);
  const page = await openGame(context, url + '?hold');
  const [d] = await run(page, 'frames 60\npress lang_ar\nframes 2\ndump\n');
  assert.equal(d.prefs.language, 'ar');
  assert.equal(d.labels['Canvas/Intro/LangPanel/panel/title'], 'اختر لغتك');
  const shot = await pageShot(page);
  save('arabic-panel', shot);
  assert.ok(!d.log.some((l) => l.level === 'error'), JSON.stringify(d.log));
  await closeContext(context);
});

test('a_reload_keeps_the_race', async ({ browser, url }) => {
  const context = await newContext(browser);
  const page = await openGame(context, url + '?hold');
  const [before] = await run(page, TO_RACE + 'tap\ntap\ntap\nframes 30\nbackground\nforeground\nframes 1\ndump\n');
  assert.equal(before.scene, 'main');
  await page.evaluate(() => window.eggrace.sync());
  await page.reload();
  await page.evaluate(() => window.eggrace.ready);
  const after = await dump(page);
  for (const key of Object.keys(before.prefs))
    assert.deepEqual(after.prefs[key], before.prefs[key], `saved ${key} kept over the reload`);
  assert.ok(Object.keys(before.prefs).length > 3, 'there was a race to keep');
  await closeContext(context);
});

test('a_second_tab_is_refused_and_the_first_plays_on', async ({ browser, url }) => {
  const context = await newContext(browser);
  const first = await openGame(context, url + '?hold');
  await run(first, TO_RACE);
  const second = await context.newPage();
  await second.setViewport({ width: 540, height: 960 });
  await second.goto(url);
  await second.waitForFunction(() => window.eggraceRefused === true, { timeout: 60000 });
  const card = await second.evaluate(() => ({
    text: document.getElementById('card-text').textContent,
    shown: getComputedStyle(document.getElementById('card')).display !== 'none',
  }));
  assert.ok(card.shown, 'the card shows');
  assert.match(card.text, /another tab/, 'the card says why (in the browser\'s language)');
  const shot = await pageShot(second);
  save('second-tab', shot);
  const [d] = await run(first, 'tap\nframes 10\ndump\n');
  assert.equal(d.scene, 'main', 'the first tab plays on');
  assert.equal(await second.evaluate(() => window.eggrace.dump()), null, 'the second tab runs no game');
  // Once the first tab is gone the second one takes the save over.
  await first.close();
  await second.waitForFunction(() => window.eggraceRefused === false, { timeout: 60000 });
  await second.evaluate(() => window.eggrace.ready);
  const taken = await dump(second);
  assert.equal(taken.prefs.language, 'en');
  await second.close();
  await closeContext(context);
});

test('an_offline_reload_starts_with_the_save', async ({ browser }) => {
  const own = await serve();  // a server of its own: this case stops it
  const context = await newContext(browser);
  const page = await openGame(context, own.url + '?hold');
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
  });
  const [before] = await run(page, TO_RACE + 'tap\nframes 5\nbackground\nforeground\nframes 1\ndump\n');
  await page.evaluate(() => window.eggrace.sync());
  await own.stop();
  await page.reload();
  await page.evaluate(() => window.eggrace.ready);
  const after = await dump(page);
  assert.equal(after.prefs.language, before.prefs.language);
  for (const key of Object.keys(before.prefs)) assert.deepEqual(after.prefs[key], before.prefs[key], key);
  await closeContext(context);
});

// The settings panel's file buttons, in page pixels of a 540x960 page (half the 1080x1920
// canvas): the card grows by 160 around its middle for the row, which sits under the languages.
const SAVE_FILE_BUTTON = { x: (90 + 70 + 185) / 2, y: (110 - 80 + 1650 + 60) / 2 };
const LOAD_FILE_BUTTON = { x: (90 + 70 + 390 + 185) / 2, y: SAVE_FILE_BUTTON.y };
const OPEN_SETTINGS = 'press settingsButton\nframes 2\n';
const SETTINGS_OPEN = ['Canvas/settings/settingsBox'];

// Opens the settings panel unless it is open (a refused file leaves it open).
async function openSettings(page) {
  const [d] = await run(page, 'frames 1\ndump\n');
  if (d.panels.join() !== SETTINGS_OPEN.join()) await run(page, OPEN_SETTINGS);
  assert.deepEqual((await run(page, 'dump\n'))[0].panels, SETTINGS_OPEN, 'the settings panel is open');
}

// The path of the first finished file in dir named like name, waited for.
async function downloaded(dir, name) {
  for (let i = 0; i < 600; i++) {
    const done = fs.readdirSync(dir).find((f) => name.test(f));
    if (done) return path.join(dir, done);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('no download named like ' + name + ' in ' + fs.readdirSync(dir).join(', '));
}

// Touches the open settings panel's Load button and picks file in the file chooser it opens.
async function pickFile(page, file) {
  const chooser = page.waitForFileChooser();
  await touch(page, LOAD_FILE_BUTTON.x, LOAD_FILE_BUTTON.y);
  await run(page, 'frames 2\n');  // the frame that takes the touch
  await (await chooser).accept([file]);
}

test('export_then_import_in_a_fresh_profile_restores_the_race', async ({ browser, url }) => {
  const touchViewport = { width: 540, height: 960, hasTouch: true, isMobile: true };
  const downloads = path.join(tmp, 'downloads');
  fs.mkdirSync(downloads);
  const a = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await openGame(a, url + '?hold', touchViewport);
  // The first launch's way into the race, where the race's own panels are done with.
  const [before] = await run(page, FIRST_RACE + 'tap\ntap\nframes 20\nbackground\nforeground\nframes 1\ndump\n');
  await openSettings(page);
  await touch(page, SAVE_FILE_BUTTON.x, SAVE_FILE_BUTTON.y);
  await run(page, 'frames 2\n');
  const file = await downloaded(downloads, /^eggrace-save-\d{4}-\d{2}-\d{2}\.json$/);
  const saved = fs.readFileSync(file, 'utf8');
  assert.equal(saved, await page.evaluate(() => window.eggrace.exportSave()), 'the download is the exported save');
  assert.match(saved, /"eggrace-save"/);
  await closeContext(a);

  const b = await newContext(browser);
  const fresh = await openGame(b, url + '?hold', touchViewport);
  assert.equal((await dump(fresh)).scene, 'intro', 'a fresh profile starts with the intro');
  // A race of its own, which the loaded file replaces.
  const [own] = await run(fresh, FIRST_RACE + 'background\nforeground\nframes 1\ndump\n');
  const refusal = await fresh.evaluate(() => Module.ccall('eggrace_text', 'string', ['string'], ['SaveFileRefused']));
  // Files the game refuses: each leaves the race as it was, on the same page, and says why.
  const keys = JSON.parse(saved).keys;
  const damaged = JSON.stringify({ ...JSON.parse(saved), keys: { ...keys, [Object.keys(keys)[0]]: { type: 'int' } } });
  for (const [what, text] of [
    ['not JSON', 'these are not the keys you are looking for'],
    ['another format', '{"format":"other","version":1,"keys":{"a":{"type":"int","value":1}}}'],
    ['a cut-off save', saved.slice(0, saved.length / 2)],
    ['a save with a broken key', damaged],
    ['an empty file', ''],
  ]) {
    const bad = path.join(tmp, 'refused.json');
    fs.writeFileSync(bad, text);
    await fresh.evaluate(() => { window.eggraceStayed = true; });
    await openSettings(fresh);
    await pickFile(fresh, bad);
    await fresh.waitForFunction(() => window.eggrace.run('frames 1\ndump\n').dumps[0].notice !== undefined, { polling: 100 });
    const [d] = await run(fresh, 'dump\n');
    fs.rmSync(bad);
    assert.equal(d.notice, refusal, `${what}: the player is told`);
    // The race goes on meanwhile (its score is saved as it runs): the save is the same race,
    // neither emptied nor replaced.
    assert.deepEqual(Object.keys(d.prefs).sort(), Object.keys(own.prefs).sort(), `${what}: nothing changed`);
    assert.equal(d.prefs.language, own.prefs.language, `${what}: nothing changed`);
    assert.equal(await fresh.evaluate(() => window.eggraceStayed), true, `${what}: the page did not start again`);
    await run(fresh, 'frames 400\n');  // the notice goes
  }
  assert.equal((await run(fresh, 'frames 1\ndump\n'))[0].notice, undefined, 'the refusal notice went away');
  // The downloaded file: the page starts again from it and says so.
  await openSettings(fresh);
  await Promise.all([fresh.waitForNavigation(), pickFile(fresh, file)]);
  await fresh.evaluate(() => window.eggrace.ready);
  const [after] = await run(fresh, 'frames 1\ndump\n');
  for (const key of Object.keys(before.prefs)) assert.deepEqual(after.prefs[key], before.prefs[key], key);
  assert.equal(after.notice, await fresh.evaluate(() => Module.ccall('eggrace_text', 'string', ['string'], ['SaveFileLoaded'])));
  // The page function does the same.
  assert.equal(await fresh.evaluate((s) => window.eggrace.importSave(s), saved), '');
  assert.notEqual(await fresh.evaluate(() => window.eggrace.importSave('{"format":"other"}')), '', 'a bad file is refused');
  fs.rmSync(downloads, { recursive: true, force: true });
  await closeContext(b);
});

for (const [name, viewport] of [
  ['a_phone_portrait_viewport', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ['a_phone_landscape_viewport', { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true }],
]) {
  test(name, async ({ browser, url }) => {
    const context = await newContext(browser);
    const page = await openGame(context, url + '?hold', viewport);
    await run(page, TO_RACE + 'frames 2\n');
    const geometry = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return {
        css: [r.left, r.top, r.width, r.height], backing: [c.width, c.height],
        inner: [innerWidth, innerHeight], scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      };
    });
    assert.deepEqual(geometry.css, [0, 0, viewport.width, viewport.height], 'the canvas fills the viewport');
    assert.deepEqual(geometry.backing, [viewport.width * 3, viewport.height * 3], 'drawn at the pixel ratio');
    assert.ok(geometry.scroll[0] <= geometry.inner[0] && geometry.scroll[1] <= geometry.inner[1], 'nothing scrolls');
    const shot = await pageShot(page);
    save(name, shot);
    for (const edge of ['top', 'bottom', 'left', 'right']) assert.ok(!flatEdge(shot, edge), `no bar at the ${edge}`);
    const [d] = await run(page, 'dump\n');
    assert.ok(!d.log.some((l) => l.level === 'error'), JSON.stringify(d.log));
    await closeContext(context);
  });
}

// ---- the run

(async () => {
  const { server, url, stop } = await serve();
  const { browser, close } = await launch(['--lang=en-US']);
  let passed = 0;
  let failed = 0;
  for (const c of cases) {
    if (only && !only.includes(c.name)) continue;
    const t0 = Date.now();
    try {
      await c.fn({ browser, url });
      passed++;
      console.log(`ok   ${c.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${c.name}: ${e.stack || e}`);
    }
  }
  await close();
  await stop();
  fs.rmSync(tmp, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  fs.rmSync(tmp, { recursive: true, force: true });
  process.exit(1);
});
