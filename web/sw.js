// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the page for playing without a network, and brings each new release whole.
//
// A release is the build's files together, named by one hash over all of them in
// release.json; each is kept in a cache of its own name. A page is served from one release
// cache only, from its load to its end, its worker included: never a file of one release
// beside a file of another. At each load the release on the server is asked for (never
// through the browser's HTTP cache); a new one is fetched whole, then served. When the network
// hangs, the kept release is served after a short wait, the new one is finished in the
// background, and the open pages are told that it is waiting.

const PREFIX = 'travolinde-release-';
const META = 'travolinde-meta';
// How long a load waits for the network before it takes the kept release.
const NETWORK_WAIT_MS = 3000;
// Releases kept: the newest, and the one before for the pages still open on it.
const KEPT = 2;

const scope = () => new URL(self.registration.scope);
const metaUrl = (name) => new URL(`__travolinde__/${name}`, scope()).href;

async function readMeta(name) {
  const response = await (await caches.open(META)).match(metaUrl(name));
  return response ? response.json() : null;
}

async function writeMeta(name, value) {
  await (await caches.open(META)).put(metaUrl(name), new Response(JSON.stringify(value)));
}

function withTimeout(promise, ms) {
  return Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('timeout')), ms))]);
}

// The release the server has now, straight from it.
async function serverRelease(ms) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  try {
    const response = await fetch(new URL('release.json', scope()), { cache: 'no-store', signal: controller.signal });
    if (!response.ok) throw new Error(`release.json: ${response.status}`);
    return await response.json();
  } finally {
    clearTimeout(timer);
  }
}

// Every file of `release` into its own cache, or nothing: the cache is named only once it
// is whole. Each request goes past the browser's HTTP cache.
const downloads = new Map();
function download(release) {
  if (!downloads.has(release.release)) {
    const job = (async () => {
      const names = await readMeta('releases') || [];
      if (names.includes(release.release)) return;
      const partial = `travolinde-partial-${release.release}`;
      const building = await caches.open(partial);
      try {
        await Promise.all(release.files.map(async (file) => {
          const url = new URL(file.name, scope());
          const response = await fetch(url, { cache: 'reload' });
          if (!response.ok) throw new Error(`${file.name}: ${response.status}`);
          // A server halfway through putting up a release answers some files of the next one:
          // each file must be the one release.json names.
          const bytes = await response.clone().arrayBuffer();
          const sum = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
            .map((b) => b.toString(16).padStart(2, '0')).join('');
          if (sum !== file.sha256) throw new Error(`${file.name}: not the file of release ${release.release}`);
          // Kept as never fresh: the browser's own memory of a file (kept across a reload
          // by URL) would otherwise hand a page the last release's copy without asking here.
          const headers = new Headers(response.headers);
          headers.set('Cache-Control', 'no-cache');
          headers.delete('Content-Encoding');
          headers.delete('Content-Length');
          await building.put(url, new Response(bytes, { status: 200, headers }));
        }));
      } catch (error) {
        await caches.delete(partial);
        throw error;
      }
      const whole = await caches.open(PREFIX + release.release);
      for (const request of await building.keys()) await whole.put(request, await building.match(request));
      await caches.delete(partial);
      const now = await readMeta('releases') || [];
      const kept = [release.release, ...now.filter((name) => name !== release.release)].slice(0, KEPT);
      await writeMeta('releases', kept);
      for (const name of await caches.keys()) {
        if (name.startsWith(PREFIX) && !kept.some((k) => name === PREFIX + k)) await caches.delete(name);
      }
      for (const client of await self.clients.matchAll({ type: 'window' })) {
        client.postMessage({ type: 'release-ready', release: release.release });
      }
    })().finally(() => downloads.delete(release.release));
    downloads.set(release.release, job);
  }
  return downloads.get(release.release);
}

async function newestRelease() {
  const names = await readMeta('releases');
  return names && names.length ? names[0] : null;
}

// Which release each page (and its worker) runs, kept where a restart of this worker finds it.
const bound = new Map();
async function releaseOf(clientId) {
  if (!clientId) return null;
  if (bound.has(clientId)) return bound.get(clientId);
  const clients = await readMeta('clients') || {};
  return clients[clientId] || null;
}

async function bind(clientIds, release) {
  for (const id of clientIds) if (id) bound.set(id, release);
  const clients = await readMeta('clients') || {};
  for (const id of clientIds) if (id) clients[id] = release;
  // Forget the pages that are gone.
  const open = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: 'all' })).map((c) => c.id));
  for (const id of Object.keys(clients)) if (!open.has(id) && !clientIds.includes(id)) delete clients[id];
  await writeMeta('clients', clients);
}

// The release a load opens: the server's, when it answers in time and can be had whole;
// else the newest kept, the server's being finished in the background.
async function releaseForLoad(event) {
  const kept = await newestRelease();
  let wanted = null;
  try {
    wanted = await serverRelease(NETWORK_WAIT_MS);
  } catch {
    return kept;
  }
  if (wanted.release === kept) return kept;
  const job = download(wanted);
  event.waitUntil(job.catch(() => {}));
  if (!kept) return job.then(() => wanted.release, () => null);
  try {
    await withTimeout(job, NETWORK_WAIT_MS);
    return wanted.release;
  } catch {
    return kept;
  }
}

async function fromRelease(release, request) {
  const cache = await caches.open(PREFIX + release);
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === scope().href) url.pathname += 'index.html';
  return cache.match(url.href);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    try {
      await download(await serverRelease(30000));
    } catch {
      // Offline at install: the pages load from the network until a release is kept.
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // The caches of the service worker before this one, which fetched file by file.
    for (const name of await caches.keys()) {
      if (name !== META && !name.startsWith(PREFIX)) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  const data = event.data || {};
  const source = event.source;
  if (data.type === 'which-release' && source) {
    event.waitUntil((async () => {
      source.postMessage({ type: 'release', release: await releaseOf(source.id) || await newestRelease() });
    })());
  } else if (data.type === 'look-for-release') {
    event.waitUntil(serverRelease(NETWORK_WAIT_MS).then(download).catch(() => {}));
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(scope().origin)) return;
  if (new URL(request.url).pathname.endsWith('/release.json')) return;
  if (request.mode === 'navigate') {
    event.respondWith((async () => {
      const release = await releaseForLoad(event);
      if (release) {
        const response = await fromRelease(release, request);
        if (response) {
          if (event.resultingClientId) bound.set(event.resultingClientId, release);
          event.waitUntil(bind([event.resultingClientId], release));
          return response;
        }
      }
      return fetch(request, { cache: 'no-cache' });
    })());
    return;
  }
  event.respondWith((async () => {
    // A page's files, and its worker's, from the release the page was opened with; the
    // worker itself is bound to its page's release when its script is asked for.
    let release = await releaseOf(event.clientId);
    if (!release) release = await newestRelease();
    if (release) {
      const response = await fromRelease(release, request);
      if (response) {
        if (event.resultingClientId) {
          bound.set(event.resultingClientId, release);
          event.waitUntil(bind([event.resultingClientId], release));
        }
        return response;
      }
    }
    return fetch(request, { cache: 'no-cache' });
  })());
});
