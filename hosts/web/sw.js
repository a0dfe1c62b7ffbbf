// The service worker of the installed page: on the first visit it keeps the page, the code, the
// asset package and the icons in a cache named after this build, and from then on serves them
// from it, so that the game starts with no network. A new build comes with a new worker (its list
// of files and their hashes differ), which fills a cache of its own, takes over and removes the
// old one. Each file is checked against its hash, so a cache never mixes two builds.
// The build fills in the version and the file list below.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'juicestorm-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((f) => new Request(f.name, {cache: 'reload', integrity: f.integrity})));
    // The page itself: the folder's address is index.html too.
    const page = await cache.match('index.html');
    await cache.put('./', page);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('juicestorm-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, {ignoreSearch: true});
    return kept || fetch(request);
  })());
});

// For the page and its checks: which build this worker serves.
self.addEventListener('message', (event) => {
  if (event.data === 'version') event.source?.postMessage({version: VERSION});
});
