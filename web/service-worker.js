// The site kept for play without a network: every file of this build in a
// cache named after the build, taken from there first. A new build is a new
// worker (its version differs), which fills its own cache and drops the old.
'use strict';

const version = '@KESTREL_SITE_VERSION@';
const files = [@KESTREL_SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(version).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('kestrel-') && name !== version).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The page's own query (?nosound, ?headless...) names the same file.
  event.respondWith(caches.open(version)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
