"use strict";
// The offline worker: it keeps exactly the files of one build in a cache
// named for that build's version, so that the game starts without a network
// after its first visit. The files that index.html and the loader ask for
// carry their own hash in the address ("page.js?h=..."): such an address
// means one content for ever and is answered from whichever cache holds it,
// so a page only ever gets the files of the build it started with. A new
// build installs beside the old one and takes over when the running page says
// it has all it needs (or when no page of the old build is left); then the
// old caches go. The next start is the new build.

// Written by tools/web/build.sh: {version, files: [{url, size, sha256}]}.
const BUILD = null;

const CACHE = "quizzaro-" + (BUILD ? BUILD.version : "unstamped");

// What the host said about a file, for the copy kept: its type, the page's
// policy (frame-ancestors among it), nosniff and whatever else it sent, less
// what only described the transfer (the copy is whole and decoded).
const TRANSFER = new Set(["content-encoding", "content-length", "transfer-encoding", "connection", "keep-alive",
  "date", "age", "set-cookie"]);
const kept = (headers) => {
  const out = new Headers();
  for (const [name, value] of headers) if (!TRANSFER.has(name.toLowerCase())) out.append(name, value);
  if (!out.has("Content-Type")) out.set("Content-Type", "application/octet-stream");
  return out;
};

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

// A copy that cannot be made whole is none: its cache goes, the pages open
// hear why (the loader says it once), and the next visit tries again (a
// worker that failed to install is not kept).
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    try {
      if (!BUILD) throw new Error("this page was not built by tools/web/build.sh");
      const cache = await caches.open(CACHE);
      for (const file of BUILD.files) {
        // The loader puts the large files it has checked here itself.
        if (await cache.match(file.url)) continue;
        const response = await fetch(file.url, { cache: "no-cache" });
        if (!response.ok) throw new Error(`${file.url.split("?")[0]}: ${response.status} ${response.statusText}`.trim());
        const bytes = await response.arrayBuffer();
        if (bytes.byteLength !== file.size || hex(await crypto.subtle.digest("SHA-256", bytes)) !== file.sha256) {
          throw new Error(`${file.url.split("?")[0]} is not the file of this build`);
        }
        await cache.put(file.url, new Response(bytes, { headers: kept(response.headers) }));
      }
    } catch (e) {
      await caches.delete(CACHE).catch(() => {});
      const why = String(e && e.message || e);
      for (const client of await self.clients.matchAll({ type: "window", includeUncontrolled: true })) {
        client.postMessage({ quizzaro: "install-failed", version: BUILD && BUILD.version, why });
      }
      throw e;
    }
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith("quizzaro-") && key !== CACHE) await caches.delete(key);
    }
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length);
  let answer;
  if (request.mode === "navigate") {
    // The page itself, whatever its query ("?trace"): this build's.
    if (path !== "" && path !== "index.html") return;
    answer = caches.open(CACHE).then((cache) => cache.match("index.html"));
  } else if (url.searchParams.has("h")) {
    answer = caches.match(request);
  } else {
    answer = caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }));
  }
  event.respondWith(answer.then((hit) => hit || fetch(request)).catch(() => fetch(request)));
});
