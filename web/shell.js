// The page around the game: the save's IndexedDB copy, one tab per save, sound started by the
// first touch and paused while hidden, the back gesture, the offline cache, and the hook the
// browser tests drive (window.eggrace).
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const card = document.getElementById('card');
  const SAVE_DIR = '/save';
  let started = false;
  let readyResolve;
  const ready = new Promise((resolve) => { readyResolve = resolve; });

  // One copy of /save to IndexedDB at a time; a request meanwhile runs once more after it.
  let syncing = false;
  let syncAgain = false;
  const syncWaiters = [];
  function sync() {
    return new Promise((resolve) => {
      syncWaiters.push(resolve);
      if (syncing) { syncAgain = true; return; }
      syncing = true;
      const done = syncWaiters.splice(0);
      FS.syncfs(false, (err) => {
        if (err) console.error('eggrace: the save could not be copied to IndexedDB', err);
        syncing = false;
        done.forEach((r) => r(!err));
        if (syncAgain) { syncAgain = false; sync(); }
      });
    });
  }

  function loadSave() {
    return new Promise((resolve) => {
      FS.syncfs(true, (err) => {
        if (err) console.error('eggrace: the saved game could not be read from IndexedDB', err);
        resolve();
      });
    });
  }

  function text(key) {
    return Module.ccall('eggrace_text', 'string', ['string'], [key]);
  }

  function showCard(key) {
    document.getElementById('card-text').textContent = text(key);
    card.style.display = 'flex';
    canvas.style.visibility = 'hidden';
  }

  function hideCard() {
    card.style.display = 'none';
    canvas.style.visibility = 'visible';
  }

  // The settings panel's file row. Saving downloads the same versioned JSON as the desktop's
  // --export-save, named by the day.
  function saveToFile() {
    const json = Module.ccall('eggrace_export', 'string', [], []);
    if (!json) return;
    const d = new Date();
    const day = [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([json], { type: 'application/json' }));
    link.download = 'eggrace-save-' + day + '.json';
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Loading picks a file; the game checks it and backs the current save up before replacing
  // it (a refusal is shown by the game and changes nothing), then the page starts again from
  // the loaded save and says so.
  const MAX_SAVE_FILE = 16 * 1024 * 1024;  // far beyond any save; a bigger file is not one
  const NOTICE_AFTER_RELOAD = 'eggrace-notice';
  function loadFromFile() {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.json,application/json';
    input.style.display = 'none';
    document.body.appendChild(input);
    input.addEventListener('change', async () => {
      const file = input.files && input.files[0];
      input.remove();
      if (!file) return;
      const json = file.size <= MAX_SAVE_FILE ? await file.text() : '';
      const why = Module.ccall('eggrace_import_file', 'string', ['string'], [json]);
      if (why) {
        console.warn('eggrace: ' + file.name + ' was not loaded: ' + why);
        return;
      }
      await sync();
      sessionStorage.setItem(NOTICE_AFTER_RELOAD, 'SaveFileLoaded');
      location.reload();
    });
    input.click();
  }

  function start() {
    if (started) return;
    started = true;
    hideCard();
    const rc = Module.ccall('eggrace_start', 'number', ['number'], [Date.now() % 4294967296]);
    // Tests may start with the real-time frames held, so that a script's frames are the only ones.
    if (rc === 0 && new URLSearchParams(location.search).has('hold')) Module.ccall('eggrace_hold', null, ['number'], [1]);
    if (rc !== 0) console.error('eggrace: the game did not start (' + rc + ')');
    const notice = sessionStorage.getItem(NOTICE_AFTER_RELOAD);
    if (notice && rc === 0) {
      sessionStorage.removeItem(NOTICE_AFTER_RELOAD);
      Module.ccall('eggrace_notice', null, ['string'], [notice]);
    }
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    readyResolve(rc === 0);
  }

  // The save belongs to one tab: a second one shows a card and waits; once the first closes
  // it reads the save afresh and plays.
  function takeSave() {
    if (!navigator.locks) { start(); return; }
    navigator.locks.request('eggrace-save', { ifAvailable: true }, (lock) => {
      if (lock) {
        start();
        return new Promise(() => {});  // held for the page's life
      }
      showCard('WebOtherTab');
      window.eggraceRefused = true;
      navigator.locks.request('eggrace-save', () => loadSave().then(() => {
        window.eggraceRefused = false;
        start();
        return new Promise(() => {});
      }));
      return undefined;
    });
  }

  // Browsers start sound only after a touch, a click or a key.
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  let gestured = false;
  function onGesture() {
    gestured = true;
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume().catch(() => {});
  }
  ['pointerdown', 'touchend', 'keydown'].forEach((t) => window.addEventListener(t, onGesture, true));

  function onHidden(hidden) {
    if (started) Module.ccall('eggrace_visibility', null, ['number'], [hidden ? 1 : 0]);
    const ctx = audioContext();
    if (ctx) {
      if (hidden) ctx.suspend().catch(() => {});
      else if (gestured) ctx.resume().catch(() => {});
    }
  }
  document.addEventListener('visibilitychange', () => onHidden(document.hidden));
  window.addEventListener('pagehide', () => onHidden(true));

  // The back gesture closes the top panel: a history entry of our own is always on top.
  history.replaceState({ eggrace: 'base' }, '');
  history.pushState({ eggrace: 'top' }, '');
  window.addEventListener('popstate', () => {
    if (started) Module.ccall('eggrace_back', null, [], []);
    history.pushState({ eggrace: 'top' }, '');
  });

  // No page zoom or scrolling while playing.
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault(), { passive: false });
  document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

  window.Module = {
    canvas,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    preRun: [() => {
      FS.mkdir(SAVE_DIR);
      FS.mount(IDBFS, {}, SAVE_DIR);
      Module.addRunDependency('eggrace-save');
      loadSave().then(() => Module.removeRunDependency('eggrace-save'));
    }],
    eggraceSync: () => { sync(); },
    eggraceReady: () => { takeSave(); },
    eggraceSaveToFile: saveToFile,
    eggraceLoadFromFile: loadFromFile,
  };

  // The hook the browser tests use: the same commands and dump as a headless script.
  window.eggrace = {
    ready,
    dump: () => JSON.parse(Module.ccall('eggrace_dump', 'string', [], [])),
    run: (script) => JSON.parse(Module.ccall('eggrace_run', 'string', ['string'], [script])),
    runTimed: (script) => JSON.parse(Module.ccall('eggrace_run_timed', 'string', ['string'], [script])),
    hold: (on) => Module.ccall('eggrace_hold', null, ['number'], [on ? 1 : 0]),
    sync,
    exportSave: () => Module.ccall('eggrace_export', 'string', [], []),
    importSave: (json) => Module.ccall('eggrace_import', 'string', ['string'], [json]),
  };

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('eggrace: no offline copy', e));
  }
})();
