// Keeps the site's files so that the page loads again without a network. The list and the
// cache name are filled in by scripts/build-web.sh; a new build gets a new cache.
"use strict";

const cacheName = "krv-randomizer-@SITE_VERSION@";
const siteFiles = [@SITE_FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(siteFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name !== cacheName).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache first; anything else as the browser would.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((cached) => cached || fetch(event.request)));
});
