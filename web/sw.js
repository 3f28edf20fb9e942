// The offline copy of the game: every file of one build in one cache, named after the build.
// A new build is fetched whole into a cache of its own while the old one keeps serving; the
// old cache is dropped only once the new one is complete (activate runs after install).
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'eggrace-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Straight from the server, never from the HTTP cache: a half-old build would not run.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('eggrace-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const url = new URL(req.url);
    const path = url.pathname.endsWith('/') ? url.pathname + 'index.html' : url.pathname;
    const hit = await cache.match(new URL(path, url), { ignoreSearch: true });
    return hit || fetch(req);
  })());
});
