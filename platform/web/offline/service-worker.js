// The site kept in this browser, so that it plays without a network: every file of the site is
// stored at the first visit and served from the store after. The build fills in the list of files
// and the version, a hash of their contents; a changed site is a changed worker, which the browser
// fetches, installs beside the old one and lets take over at the next visit (or when a page asks).
"use strict";

// Each file of the site with its size and SHA-256 as the build wrote it, so that a copy damaged on
// its way or in the store is known and fetched afresh. The level file has no check: level makers
// replace it on the site without building anything.
const files = {
  @CORVEL_SITE_FILES@
};
// The level file is asked of the network first, so that a replaced file counts at once; the copy
// kept here is served only when the site cannot be reached, marked so that the page can say so.
// A file larger than the page opens is not kept: it would only replace a copy the page can play.
const levelFile = "@CORVEL_LEVEL_FILE@";
const levelBytesBound = @CORVEL_LEVEL_BYTES_BOUND@;
const keptCopyHeader = "@CORVEL_KEPT_COPY_HEADER@";
// What a page says to the worker: that the player chose the new version, or that it has started.
const takeOverMessage = "@CORVEL_TAKE_OVER_MESSAGE@";
const pageStartedMessage = "@CORVEL_PAGE_STARTED_MESSAGE@";

// Everything is named from the folder the worker was served from, so the site works from any folder;
// two sites in different folders of one host keep their own stores.
const base = new URL("./", self.location.href);
const storePrefix = `corvel ${base.pathname} `;
const store = storePrefix + "@CORVEL_SITE_VERSION@";
const keys = new Map(Object.keys(files).map((name) => [name, new URL(name, base).href]));
// Where this version notes, when it takes over, the older versions' stores and the pages open
// then (no file of the site has this name): those pages run an older version, and may still fetch
// its files. Only the stores noted are dropped: a newer version, installed and waiting, has one too.
const olderVersionsKey = new URL(".older-versions", base).href;

self.addEventListener("install", (event) => {
  event.waitUntil(keepThisVersion());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    // A page open now was served by an older version (or by none), and fetches the pieces it loads
    // later by that version's names, which this version may not have: the older stores stay while
    // such a page is open.
    const older = { stores: await otherStores(), pages: (await sitePages()).map((client) => client.id) };
    await (await caches.open(store)).put(olderVersionsKey, Response.json(older));
    await self.clients.claim();
    await dropOlderStoresOnceUnused();
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === takeOverMessage) event.waitUntil(self.skipWaiting());
  // A page this version serves has started: an older page it replaced may be gone now.
  if (event.data === pageStartedMessage) event.waitUntil(dropOlderStoresOnceUnused());
});

self.addEventListener("fetch", (event) => {
  const name = siteName(event.request);
  if (name === null) return;  // not the site's: the network answers as if there were no worker
  const key = keys.get(name);
  if (name === levelFile) event.respondWith(networkFirst(event, key));
  else if (key) event.respondWith(keptFirst(name, key));
  // A script this version does not list: one an older page loads only now, kept by its version.
  else if (event.request.destination === "script") event.respondWith(keptByOlderVersion(event.request));
});

// The name within the site's folder a GET of it asks for (the folder itself is its index.html), or null.
function siteName(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  return url.pathname.slice(base.pathname.length) || "index.html";
}

// ---- the version's files, checked ----

// Every file fetched past the browser's own cache, so that a new version never keeps an old file,
// and checked: the version is kept whole and as built, or its install fails and the browser tries
// again at a later visit, while the version before goes on serving.
async function keepThisVersion() {
  const fetched = await Promise.all([...keys].filter(([name]) => name !== levelFile).map(async ([name, key]) => {
    const response = await fetch(new Request(key, { cache: "reload" }));
    const bytes = response.ok ? await response.arrayBuffer() : null;
    if (!bytes || !(await asBuilt(name, bytes))) throw new Error(`${name} from the site is not the file this version lists`);
    return [key, new Response(bytes, response)];
  }));
  const cache = await caches.open(store);
  await Promise.all(fetched.map(([key, response]) => cache.put(key, response)));
  const level = await fetch(new Request(keys.get(levelFile), { cache: "reload" }));
  if (level.ok) await keepLevel(keys.get(levelFile), level);
}

// Whether the bytes are the file the build listed under this name.
async function asBuilt(name, bytes) {
  const [size, sha256] = files[name];
  if (bytes.byteLength !== size) return false;
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("") === sha256;
}

// The kept copy when it passes its check; else the network's answer, kept in its place when it is
// the file listed. A damaged copy is never served: offline, the fetch fails as if nothing were kept.
async function keptFirst(name, key) {
  const kept = await caches.match(key, { cacheName: store });
  const keptBytes = kept && (await kept.arrayBuffer().catch(() => null));
  if (keptBytes && (await asBuilt(name, keptBytes))) return new Response(keptBytes, kept);
  const response = await fetch(new Request(key, { cache: "reload" }));
  if (!response.ok) return response;
  // A site that has moved on to a newer version answers with its file, which this version does
  // not keep: the page gets what the site has, as it would with no worker.
  const bytes = await response.arrayBuffer();
  if (await asBuilt(name, bytes)) await (await caches.open(store)).put(key, new Response(bytes, response)).catch(() => {});
  return new Response(bytes, response);
}

// ---- the level file ----

async function networkFirst(event, key) {
  let response;
  try {
    response = await fetch(event.request);
  } catch (unreachable) {
    return keptLevel(key, unreachable);
  }
  // Served as it comes while a copy is written beside it: storing it is no part of reaching the site.
  if (response.ok && !declaredOverBound(response)) event.waitUntil(keepLevel(key, response.clone()));
  return response;
}

async function keptLevel(key, unreachable) {
  const kept = await caches.match(key, { cacheName: store });
  if (!kept) throw unreachable;
  const headers = new Headers(kept.headers);
  headers.set(keptCopyHeader, "1");
  return new Response(kept.body, { status: kept.status, statusText: kept.statusText, headers });
}

// A compressed body's length says nothing of the file's: only the bytes counted as they come do.
const declaredOverBound = (response) =>
  !response.headers.has("content-encoding") && Number(response.headers.get("content-length")) > levelBytesBound;

// Keeps the level file's copy, streamed into the store and stopped past the bound. A write that
// fails (the bound passed, the browser's quota full, the network gone mid-file) leaves the copy
// kept before as it was, since the store replaces an entry only once the new one is whole.
async function keepLevel(key, response) {
  if (declaredOverBound(response)) return;
  let counted = 0;
  const bounded = new TransformStream({
    transform(chunk, stream) {
      counted += chunk.byteLength;
      if (counted > levelBytesBound) stream.error(new RangeError(`${levelFile} is over ${levelBytesBound} bytes`));
      else stream.enqueue(chunk);
    },
  });
  const copy = new Response(response.body.pipeThrough(bounded), response);
  await (await caches.open(store)).put(key, copy).catch(() => {});
}

// ---- older versions' files, while their pages are open ----

async function keptByOlderVersion(request) {
  for (const name of await otherStores()) {
    const kept = await caches.match(request.url, { cacheName: name });
    if (kept) return kept;
  }
  return fetch(request);
}

// The pages of this site open in the browser, whichever worker serves them (another site of the
// host, in another folder, has its own worker and stores).
const sitePages = async () => (await self.clients.matchAll({ type: "window", includeUncontrolled: true }))
  .filter((client) => client.url.startsWith(base.href));

const otherStores = async () => (await caches.keys()).filter((name) => name.startsWith(storePrefix) && name !== store);

async function dropOlderStoresOnceUnused() {
  const noted = await caches.match(olderVersionsKey, { cacheName: store });
  if (!noted) return;
  const older = await noted.json();
  if ((await sitePages()).some((client) => older.pages.includes(client.id))) return;
  await Promise.all(older.stores.map((name) => caches.delete(name)));
}
