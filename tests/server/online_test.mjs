// SPDX-License-Identifier: GPL-3.0-or-later
// The page's client (web/online.js) against the real server under Node: a whole match by the
// link between two clients, and a client that comes back by itself after the server is killed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';
import { startServer, stopServer, freeLetters, totalsOf } from './lib.mjs';
import { OnlineClient } from '../../web/online.js';
import { HeldMatches } from '../../web/table.js';

// The first event of `type` that `wanted` accepts, from now on.
function eventWhere(client, type, wanted, timeout = 8000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${type}`)), timeout);
    const listener = (e) => {
      if (!wanted(e.detail)) return;
      clearTimeout(timer);
      client.removeEventListener(type, listener);
      resolve(e.detail);
    };
    client.addEventListener(type, listener);
  });
}

function nextEvent(client, type, timeout = 8000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${type}`)), timeout);
    client.addEventListener(type, (e) => { clearTimeout(timer); resolve(e.detail); }, { once: true });
  });
}

test('two clients play a whole match by the link, and one comes back after a SIGKILL', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'travolinde-online-'));
  const store = join(dir, 's.sqlite');
  let server = await startServer(['--store', store]);
  const url = server.url;
  const host = new OnlineClient({ url, WebSocketClass: WebSocket });
  const guest = new OnlineClient({ url, WebSocketClass: WebSocket });
  try {
    host.create('friend');
    const created = await nextEvent(host, 'created');
    const link = OnlineClient.linkFor(created.friend_secret, new URL('http://127.0.0.1/index.html'));
    guest.join(OnlineClient.secretFromLink(link));
    await nextEvent(guest, 'position');
    const clients = { player: host, computer: guest };
    while (guest.position.letters.length < 26) {
      if (guest.position.letters.length === 9) {
        // The server dies between two letters; both clients come back by themselves.
        server.child.kill('SIGKILL');
        await once(server.child, 'exit');
        server = await startServer(['--store', store, '--port', String(server.port)]);
        await Promise.all([nextEvent(host, 'position'), nextEvent(guest, 'position')]);
        assert.equal(host.position.letters.length, 9);
      }
      const seat = guest.position.next;
      const free = freeLetters(guest.position.letters);
      const letter = free[Math.floor(Math.random() * free.length)];
      const news = Promise.all([nextEvent(host, 'letter'), nextEvent(guest, 'letter')]);
      assert.ok(clients[seat].take(letter));
      await news;
    }
    assert.equal(host.position.letters, guest.position.letters);
    assert.equal(guest.position.state, 'over');
    assert.deepEqual(guest.position.totals, totalsOf(guest.position.cells, 'computer', guest.position.letters));
  } finally {
    host.close();
    guest.close();
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the wait before coming back doubles, has jitter and a ceiling', () => {
  const low = new OnlineClient({ url: 'ws://x', WebSocketClass: class { constructor() { throw new Error(); } }, random: () => 0, setTimer: () => 0 });
  const high = new OnlineClient({ url: 'ws://x', WebSocketClass: class { constructor() { throw new Error(); } }, random: () => 0.999, setTimer: () => 0 });
  const lows = [0, 1, 2, 3, 10].map((n) => low.retryDelay(n));
  const highs = [0, 1, 2, 3, 10].map((n) => high.retryDelay(n));
  assert.deepEqual(lows, [125, 250, 500, 1000, 7500]);
  assert.ok(highs.every((h, i) => h > lows[i] && h <= 2 * lows[i]));
  low.close();
  high.close();
});

test('after a connection that lasted, the wait before coming back starts again from the shortest', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'travolinde-online-'));
  const store = join(dir, 's.sqlite');
  let server = await startServer(['--store', store]);
  const waits = [];
  // The longest wait of each step (random near 1), taken at once so that the test is quick.
  const client = new OnlineClient({ url: server.url, WebSocketClass: WebSocket, random: () => 0.999, setTimer: (f) => setTimeout(f, 20) });
  client.addEventListener('status', (e) => { if (!e.detail.connected) waits.push(e.detail.retryIn); });
  const connected = () => eventWhere(client, 'status', (d) => d.connected, 10000);
  try {
    await connected();
    server.child.kill('SIGKILL');
    await once(server.child, 'exit');
    await eventWhere(client, 'status', () => waits.length >= 4, 10000);
    assert.ok(waits[3] > 1000, `the waits grow while the server is away: ${waits}`);
    const back = connected();
    server = await startServer(['--store', store, '--port', String(server.port)]);
    await back;
    const before = waits.length;
    server.child.kill('SIGKILL');
    await once(server.child, 'exit');
    await eventWhere(client, 'status', () => waits.length > before, 10000);
    assert.ok(waits[before] <= 250, `the first wait after a good connection is ${waits[before]} ms (${waits})`);
  } finally {
    client.close();
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a letter missed while away is never appended: the client asks for the whole position', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'travolinde-online-'));
  const server = await startServer(['--store', join(dir, 's.sqlite')]);
  const host = new OnlineClient({ url: server.url, WebSocketClass: WebSocket });
  const guest = new OnlineClient({ url: server.url, WebSocketClass: WebSocket });
  try {
    host.create('friend');
    const created = await nextEvent(host, 'created');
    guest.join(created.friend_secret);
    await nextEvent(guest, 'position');
    const clients = { player: host, computer: guest };
    const play = async () => {
      const seat = host.position.next;
      const letter = freeLetters(host.position.letters)[0];
      const told = nextEvent(host, 'letter');
      assert.ok(clients[seat].take(letter));
      await told;
      return letter;
    };
    // The guest's connection loses one letter on its way in (the server kept it).
    const receive = guest.receive.bind(guest);
    let dropped = false;
    guest.receive = (data) => {
      if (!dropped && JSON.parse(data).type === 'letter') {
        dropped = true;
        return;
      }
      receive(data);
    };
    await play();
    const whole = nextEvent(guest, 'position');
    await play();
    const position = await whole;
    assert.equal(position.letters, host.position.letters);
    assert.equal(guest.position.letters, host.position.letters);
  } finally {
    host.close();
    guest.close();
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the page\'s client keeps the seat its friend\'s link gave: opened again in the same browser it is the seat, elsewhere a watcher', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'travolinde-online-'));
  const server = await startServer(['--store', join(dir, 's.sqlite')]);
  const storage = new Map();
  const sameBrowser = () => new HeldMatches({ getItem: (k) => storage.get(k) ?? null, setItem: (k, v) => storage.set(k, v) });
  const clients = [];
  const open = (held) => {
    const client = new OnlineClient({ url: server.url, WebSocketClass: WebSocket, held });
    clients.push(client);
    return client;
  };
  try {
    const host = open(new HeldMatches({ getItem: () => null, setItem: () => {} }));
    host.create('me', 'Ada');
    const created = await nextEvent(host, 'created');
    const told = eventWhere(host, 'presence', (p) => p.event === 'joined');
    const friend = open(sameBrowser());
    friend.join(created.friend_secret, 'Bea');
    const [seat, joined] = await Promise.all([nextEvent(friend, 'seat'), told]);
    assert.equal(friend.secret, seat.secret);
    assert.deepEqual([joined.event, joined.name], ['joined', 'Bea']);
    assert.deepEqual(sameBrowser().secrets(), [seat.secret]);
    // A reload: the page joins with the link it kept, and is the seat again.
    friend.close();
    const reloaded = open(sameBrowser());
    reloaded.join(created.friend_secret);
    assert.equal((await nextEvent(reloaded, 'position')).seat, 'computer');
    const elsewhere = open(undefined);
    elsewhere.join(created.friend_secret);
    await nextEvent(elsewhere, 'watch');
    assert.equal((await nextEvent(elsewhere, 'position')).watching, true);
    // The host resigns; the friend's page hears it, and its position says so.
    assert.ok(host.resign());
    const ended = await nextEvent(reloaded, 'ended');
    assert.deepEqual([ended.state, ended.result, reloaded.position.state], ['resigned', 'computer', 'resigned']);
  } finally {
    for (const client of clients) client.close();
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the browser\'s held matches: one seat secret a link, kept; a damaged entry forgotten', () => {
  const values = new Map([['travolinde.table', '{not json']]);
  const storage = { getItem: (k) => values.get(k) ?? null, setItem: (k, v) => values.set(k, v) };
  const held = new HeldMatches(storage);
  assert.deepEqual(held.secrets(), []);
  const link = 'c'.repeat(32);
  const seat = held.seatFor(link);
  assert.match(seat, /^[0-9a-f]{32}$/);
  assert.equal(new HeldMatches(storage).seatFor(link), seat);
  assert.notEqual(held.seatFor('d'.repeat(32)), seat);
  held.hold({ secret: seat, match: 'm1', seat: 'computer' });
  held.hold({ secret: seat, match: 'm2', seat: 'computer' });
  assert.deepEqual(new HeldMatches(storage).read().seats, [{ secret: seat, match: 'm2', seat: 'computer' }]);
  held.release(seat);
  assert.deepEqual(held.secrets(), []);
  // Storage that refuses every write: the secret still holds for this page's life.
  const refusing = new HeldMatches({ getItem: () => null, setItem: () => { throw new Error('full'); } });
  const kept = refusing.seatFor(link);
  assert.match(kept, /^[0-9a-f]{32}$/);
  assert.equal(refusing.seatFor(link), kept);
});
