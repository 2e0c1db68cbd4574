// The page's service worker: it keeps the page's own files in a cache named
// by their version, so that the page reloads and works with no network once
// it has been visited. It fetches nothing but those files, and answers for
// nothing else. The build puts the version (a digest of the files) and the
// list of files in front of this script.
"use strict";

const CACHE = `quillfen-${VERSION}`;

// A new version fetches every file afresh (never from the browser's HTTP
// cache, which may still hold the old ones) and takes over at once: the
// page that is open keeps running on what it loaded, and says that the new
// version starts at its next load.
self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
      .then(() => self.skipWaiting()),
  );
});

// Older versions' caches go once this one is in charge.
self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("quillfen-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// The page's own files from the cache; the folder itself is the page.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  if (!FILES.includes(name)) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(name))
      .then((kept) => kept || fetch(request)),
  );
});
