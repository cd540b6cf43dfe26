// SPDX-License-Identifier: GPL-3.0-or-later
// The server through real WebSocket connections: whole matches, every refused message, a page
// that comes back, and the program's stop and its records. On SQLite; on PostgreSQL too when
// TRAVOLINDE_PG is a connection string to a database the tests may fill.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { once } from 'node:events';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import {
  startServer, stopServer, Page, totalsOf, resultOf, freeLetters, sqliteDump, serverBinary,
} from './lib.mjs';

const arena = process.env.TRAVOLINDE_ARENA ?? new URL('../../build/dev/travolinde-arena', import.meta.url).pathname;

// Two pages play a whole match, each letter a random free one, and both see every letter.
export async function playWhole(host, guest, created, rng = Math.random) {
  let position = await host.next('position');
  const guestPosition = await guest.next('position');
  assert.equal(guestPosition.seat, 'computer');
  assert.deepEqual(guestPosition.cells, position.cells);
  const pages = { player: host, computer: guest };
  let letters = position.letters;
  let last = null;
  while (letters.length < 26) {
    const seat = position.next ?? last.next;
    const free = freeLetters(letters);
    const letter = free[Math.floor(rng() * free.length)];
    pages[seat].send({ type: 'take', letter });
    const [a, b] = await Promise.all([host.next('letter'), guest.next('letter')]);
    assert.deepEqual(a, { ...b, at: a.at });
    assert.equal(a.letter, letter);
    assert.equal(a.side, seat);
    assert.equal(a.pick, letters.length);
    letters += letter;
    assert.deepEqual(a.totals, totalsOf(position.cells, position.opener, letters));
    last = a;
    position = { ...position, next: a.next };
  }
  return { letters, last, cells: position.cells, opener: position.opener };
}

function tempDir() {
  return mkdtempSync(join(tmpdir(), 'travolinde-server-'));
}

const stores = [['SQLite', () => join(tempDir(), 'store.sqlite')]];
if (process.env.TRAVOLINDE_PG) stores.push(['PostgreSQL', () => process.env.TRAVOLINDE_PG]);
else test('PostgreSQL', { skip: 'TRAVOLINDE_PG not set (tests/server/with_postgres.sh sets it)' }, () => {});

for (const [kind, makeStore] of stores) describe(`matches through the server on ${kind}`, () => {
  let dir, store, server;
  before(async () => {
    store = makeStore();
    dir = kind === 'SQLite' ? join(store, '..') : tempDir();
    server = await startServer(['--store', store]);
  });
  after(async () => {
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  });

  for (const starts of ['me', 'friend', 'random']) {
    test(`a whole match, opener ${starts}`, async () => {
      const host = await Page.open(server.url);
      host.send({ type: 'create', starts });
      const created = await host.next('created');
      assert.match(created.secret, /^[0-9a-f]{32}$/);
      assert.match(created.friend_secret, /^[0-9a-f]{32}$/);
      assert.notEqual(created.secret, created.friend_secret);
      const guest = await Page.open(server.url);
      guest.send({ type: 'join', secret: created.friend_secret });
      const game = await playWhole(host, guest, created);
      if (starts !== 'random') assert.equal(game.opener, starts === 'me' ? 'player' : 'computer');
      const totals = totalsOf(game.cells, game.opener, game.letters);
      assert.equal(game.last.state, 'over');
      assert.equal(game.last.next, null);
      assert.equal(game.last.result, resultOf(totals));
      // Nothing more is taken once it is over.
      host.send({ type: 'take', letter: 'A' });
      assert.equal((await host.next('error')).code, 'match_over');
      host.close();
      guest.close();
    });
  }

  test('random opener gives both sides the start over many matches', async () => {
    const openers = new Set();
    const page = await Page.open(server.url);
    for (let i = 0; i < 24 && openers.size < 2; i++) {
      page.send({ type: 'create', starts: 'random' });
      await page.next('created');
      openers.add((await page.next('position')).opener);
    }
    assert.equal(openers.size, 2);
    page.close();
  });

  test('the finished matches are records the arena analyses', async () => {
    const out = execFileSync(serverBinary, ['--store', store, '--export-records'], { encoding: 'utf8' });
    const lines = out.trim().split('\n').filter((l) => JSON.parse(l).result !== 'abandoned');
    assert.ok(lines.length >= 3, out);
    assert.equal(new Set(lines).size, lines.length);
    for (const line of lines) {
      const record = JSON.parse(line);
      assert.equal(record.letters.length, 26);
      const totals = totalsOf(record.cells, record.opener, record.letters);
      assert.equal(record.player_total, totals.player);
      assert.equal(record.computer_total, totals.computer);
      assert.equal(record.result, resultOf(totals));
      assert.equal(record.level, 0);
      assert.equal(record.opponent, 'person');
    }
    const file = join(dir, 'records.jsonl');
    writeFileSync(file, lines.join('\n') + '\n');
    const analysed = spawnSync(arena, ['--analyse', file], { encoding: 'utf8' });
    assert.equal(analysed.status, 0, analysed.stderr);
    assert.doesNotMatch(analysed.stderr, /scartat|non valid/);
  });
});

describe('what the server refuses on SQLite', () => {
  let dir, store, server, host, guest, created;
  before(async () => {
    dir = tempDir();
    store = join(dir, 'store.sqlite');
    server = await startServer(['--store', store, '--rate', '1000']);
    host = await Page.open(server.url);
    host.send({ type: 'create', starts: 'me' });
    created = await host.next('created');
    await host.next('position');
    guest = await Page.open(server.url);
    guest.send({ type: 'join', secret: created.friend_secret });
    await guest.next('position');
    // The opener takes A, so the friend is to move and A is taken.
    host.send({ type: 'take', letter: 'A' });
    await host.next('letter');
    await guest.next('letter');
    // What the join told besides (the friend's own seat secret, each side's presence).
    host.inbox.length = 0;
    guest.inbox.length = 0;
  });
  after(async () => {
    host.close();
    guest.close();
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  });

  // Each message sent raw, the page that sends it, and the error it gets.
  const cases = [
    ['not JSON', () => guest, '{"type":"take","letter":', 'malformed'],
    ['JSON but not an object', () => guest, '["take","B"]', 'malformed'],
    ['no type', () => guest, '{"letter":"B"}', 'malformed'],
    ['unknown type', () => guest, '{"type":"surrender"}', 'unknown_type'],
    ['oversized', () => guest, JSON.stringify({ type: 'take', letter: 'B', pad: 'x'.repeat(2000) }), 'too_large'],
    ['letter not a capital', () => guest, '{"type":"take","letter":"b"}', 'bad_letter'],
    ['two letters', () => guest, '{"type":"take","letter":"BC"}', 'bad_letter'],
    ['letter not a string', () => guest, '{"type":"take","letter":1}', 'bad_field'],
    ['out of turn', () => host, '{"type":"take","letter":"B"}', 'not_your_turn'],
    ['taken letter', () => guest, '{"type":"take","letter":"A"}', 'letter_taken'],
    ['wrong seat named', () => guest, '{"type":"take","letter":"B","seat":"player"}', 'wrong_seat'],
    ['another match named', () => guest, '{"type":"take","letter":"B","match":"0000000000000000"}', 'wrong_match'],
    ['unknown secret', null, '{"type":"join","secret":"00000000000000000000000000000000"}', 'unknown_match'],
    ['secret of the wrong form', null, '{"type":"join","secret":"../../etc"}', 'unknown_match'],
    ['a seat\'s hash as its secret', null, 'HASH', 'unknown_match'],
    ['take before joining', null, '{"type":"take","letter":"B"}', 'not_joined'],
    ['create with a wrong opener', null, '{"type":"create","starts":"both"}', 'bad_field'],
  ];
  for (const [name, who, raw, code] of cases) {
    test(`${name}: ${code}, the store unchanged`, async () => {
      const before = sqliteDump(store);
      const page = who ? who() : await Page.open(server.url);
      const message = raw === 'HASH'
        ? JSON.stringify({ type: 'join', secret: execFileSync('sqlite3', [store, 'SELECT hash FROM seats LIMIT 1'], { encoding: 'utf8' }).trim().slice(0, 32) })
        : raw;
      page.send(message);
      const error = await page.next();
      assert.equal(error.type, 'error', JSON.stringify(error));
      assert.equal(error.code, code);
      assert.ok(error.message.length > 0);
      assert.equal(sqliteDump(store), before);
      // Only the sender hears of it.
      const other = page === host ? guest : host;
      await new Promise((r) => setTimeout(r, 30));
      assert.equal(other.inbox.filter((m) => m.type === 'error').length, 0);
      if (!who) page.close();
    });
  }

  test('a binary message is refused like a malformed one', async () => {
    const before = sqliteDump(store);
    guest.ws.send(Buffer.from([0x7b, 0x7d]), { binary: true });
    assert.equal((await guest.next('error')).code, 'malformed');
    assert.equal(sqliteDump(store), before);
  });

  test('an error echoes the page\'s ref', async () => {
    host.send({ type: 'take', letter: 'B', ref: 17 });
    const error = await host.next('error');
    assert.equal(error.ref, 17);
  });

  test('a message over the hard limit closes only that connection', async () => {
    const page = await Page.open(server.url);
    page.send('x'.repeat(70000));
    await once(page.ws, 'close');
    guest.send({ type: 'take', letter: 'A' });
    assert.equal((await guest.next('error')).code, 'letter_taken');
  });

  test('the friend\'s link, opened again, shows the match to watch; the host\'s secret is not derivable', async () => {
    const before = sqliteDump(store);
    const page = await Page.open(server.url);
    page.send({ type: 'join', secret: created.friend_secret });
    assert.equal((await page.next('watch')).reason, 'seat_taken');
    const position = await page.next('position');
    assert.equal(position.seat, null);
    assert.equal(position.watching, true);
    page.send({ type: 'take', letter: 'B' });
    assert.equal((await page.next('error')).code, 'watching');
    assert.equal(sqliteDump(store), before);
    const hashes = execFileSync('sqlite3', [store, `SELECT hash FROM seats WHERE match_id='${created.match}'`], { encoding: 'utf8' });
    assert.ok(!hashes.includes(created.secret) && !hashes.includes(created.friend_secret));
    page.close();
  });
});

describe('rate limit', () => {
  test('a page that floods is told to slow down and nothing it sent beyond is taken', async () => {
    const dir = tempDir();
    const store = join(dir, 'store.sqlite');
    const server = await startServer(['--store', store, '--rate', '5']);
    try {
      const page = await Page.open(server.url);
      for (let i = 0; i < 30; i++) page.send({ type: 'take', letter: 'A' });
      const codes = [];
      for (let i = 0; i < 30; i++) codes.push((await page.next('error')).code);
      assert.equal(codes.filter((c) => c === 'not_joined').length, 10);
      assert.equal(codes.filter((c) => c === 'rate_limited').length, 20);
      page.close();
    } finally {
      await stopServer(server);
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('a page that comes back, and a server killed', () => {
  test('reconnecting with a seat\'s secret gives the whole position and play goes on', async () => {
    const dir = tempDir();
    const store = join(dir, 'store.sqlite');
    let server = await startServer(['--store', store]);
    try {
      const host = await Page.open(server.url);
      host.send({ type: 'create', starts: 'friend' });
      const created = await host.next('created');
      const first = await host.next('position');
      let guest = await Page.open(server.url);
      guest.send({ type: 'join', secret: created.friend_secret });
      // The link taken: the friend comes back with the seat's own secret from now on.
      const own = (await guest.next('seat')).secret;
      assert.match(own, /^[0-9a-f]{32}$/);
      await guest.next('position');
      for (const [page, letter] of [[guest, 'C'], [host, 'D'], [guest, 'E']]) {
        page.send({ type: 'take', letter });
        await Promise.all([host.next('letter'), guest.next('letter')]);
      }
      // Phone asleep: the connection simply drops, and the other side plays on.
      guest.kill();
      host.send({ type: 'take', letter: 'F' });
      await host.next('letter');
      guest = await Page.open(server.url);
      guest.send({ type: 'join', secret: own });
      let position = await guest.next('position');
      assert.equal(position.letters, 'CDEF');
      assert.equal(position.next, 'computer');
      assert.deepEqual(position.cells, first.cells);
      assert.deepEqual(position.totals, totalsOf(first.cells, 'computer', 'CDEF'));

      // Killed without warning: every acknowledged letter is there after the restart.
      server.child.kill('SIGKILL');
      await once(server.child, 'exit');
      server = await startServer(['--store', store]);
      const again = await Page.open(server.url);
      again.send({ type: 'join', secret: own });
      position = await again.next('position');
      assert.equal(position.letters, 'CDEF');
      assert.equal(position.seat, 'computer');
      again.send({ type: 'take', letter: 'G' });
      assert.equal((await again.next('letter')).pick, 4);
      again.close();
    } finally {
      await stopServer(server);
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('SIGTERM tells every page with a close frame and ends with status 0', async () => {
    const dir = tempDir();
    const server = await startServer(['--store', join(dir, 's.sqlite')]);
    const page = await Page.open(server.url);
    const closed = once(page.ws, 'close');
    const code = await stopServer(server);
    const [closeCode] = await closed;
    assert.equal(code, 0);
    assert.equal(closeCode, 1001);
    assert.match(server.log(), /stopping on SIGTERM[\s\S]*stopped/);
    rmSync(dir, { recursive: true, force: true });
  });
});

if (process.env.TRAVOLINDE_PG) describe('two servers on one PostgreSQL', () => {
  test('one match across them: each letter shown at once on the other server', async () => {
    const pg = process.env.TRAVOLINDE_PG;
    const one = await startServer(['--store', pg]);
    const two = await startServer(['--store', pg]);
    try {
      const host = await Page.open(one.url);
      host.send({ type: 'create', starts: 'random' });
      const created = await host.next('created');
      const guest = await Page.open(two.url);
      guest.send({ type: 'join', secret: created.friend_secret });
      const sent = [];
      const waits = [];
      const rng = Math.random;
      let position = await host.next('position');
      await guest.next('position');
      const pages = { player: host, computer: guest };
      let letters = '';
      let next = position.opener;
      while (letters.length < 26) {
        const free = freeLetters(letters);
        const letter = free[Math.floor(rng() * free.length)];
        const t0 = performance.now();
        pages[next].send({ type: 'take', letter });
        const [a, b] = await Promise.all([host.next('letter'), guest.next('letter')]);
        const other = next === 'player' ? b : a;
        waits.push(other.at - t0);
        assert.equal(a.letter, letter);
        assert.deepEqual({ ...a, at: 0 }, { ...b, at: 0 });
        letters += letter;
        next = a.next;
      }
      assert.deepEqual((await (async () => {
        const late = await Page.open(two.url);
        late.send({ type: 'join', secret: created.secret });
        const p = await late.next('position');
        late.close();
        return p;
      })()).letters, letters);
      waits.sort((x, y) => x - y);
      console.log(`# two servers: round trip median ${waits[13].toFixed(1)} ms, max ${waits[25].toFixed(1)} ms (26 letters, loaded machine)`);
      host.close();
      guest.close();
    } finally {
      await stopServer(one);
      await stopServer(two);
    }
  });

  test('a letter asked of both servers at once is acknowledged exactly once, and that one is the stored one', async () => {
    const pg = process.env.TRAVOLINDE_PG;
    const one = await startServer(['--store', pg]);
    const two = await startServer(['--store', pg]);
    try {
      // Several rounds: the two asks meet in the store in different orders.
      for (let round = 0; round < 6; round++) {
        const host = await Page.open(one.url);
        host.send({ type: 'create', starts: 'me' });
        const created = await host.next('created');
        await host.next('position');
        // The same seat on both servers, each sending a different start letter at once.
        const twin = await Page.open(two.url);
        twin.send({ type: 'join', secret: created.secret });
        await twin.next('position');
        host.inbox.length = 0;
        twin.inbox.length = 0;
        host.send({ type: 'take', letter: 'A' });
        twin.send({ type: 'take', letter: 'B' });
        await new Promise((r) => setTimeout(r, 600));
        // An acknowledgement is a page of the seat told its own side took a letter at pick 0.
        const told = [...host.inbox, ...twin.inbox];
        const acknowledged = new Set(told.filter((m) => m.type === 'letter' && m.pick === 0).map((m) => m.letter));
        for (const e of told.filter((m) => m.type === 'error')) assert.equal(e.code, 'not_your_turn');
        const check = await Page.open(one.url);
        check.send({ type: 'join', secret: created.secret });
        const position = await check.next('position');
        assert.equal(position.letters.length, 1, `round ${round}: ${position.letters}`);
        assert.deepEqual([...acknowledged], [position.letters], `round ${round}: told ${JSON.stringify(told)}`);
        for (const page of [host, twin, check]) page.close();
      }
    } finally {
      await stopServer(one);
      await stopServer(two);
    }
  });
});

describe('what an operator and a browser see over HTTP', () => {
  let dir, server;
  before(async () => {
    dir = tempDir();
    const site = join(dir, 'site');
    execFileSync('mkdir', ['-p', join(site, 'sub')]);
    writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>');
    writeFileSync(join(site, 'main.js'), 'export {};');
    writeFileSync(join(dir, 'secret.txt'), 'not served');
    server = await startServer(['--store', join(dir, 's.sqlite'), '--site', site]);
  });
  after(async () => {
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  });
  const base = () => `http://127.0.0.1:${server.port}`;

  test('the page\'s files, and nothing outside them', async () => {
    const cases = [
      ['/', 200, 'text/html'], ['/index.html?x=1', 200, 'text/html'], ['/main.js', 200, 'text/javascript'],
      ['/missing.js', 404], ['/sub', 404], ['/../secret.txt', 404], ['/%2e%2e/secret.txt', 404],
      ['/sub/../../secret.txt', 404], ['/.hidden', 404], ['//etc/passwd', 404],
    ];
    for (const [path, status, type] of cases) {
      const response = await fetch(base() + path);
      assert.equal(response.status, status, path);
      if (type) assert.match(response.headers.get('content-type'), new RegExp(type), path);
      const body = await response.text();
      assert.doesNotMatch(body, /not served/, path);
    }
  });

  test('a path that climbs out of the site, sent raw, is not served', async () => {
    const { connect } = await import('node:net');
    for (const path of ['/../secret.txt', '/sub/../../secret.txt', '/./../secret.txt', '/..']) {
      const socket = connect(server.port, '127.0.0.1');
      await once(socket, 'connect');
      socket.end(`GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);
      let answer = '';
      for await (const chunk of socket) answer += chunk;
      assert.match(answer, /^HTTP\/1\.1 404/, path);
      assert.doesNotMatch(answer, /not served/, path);
    }
  });

  test('/health answers while the store does, /metrics counts letters and connections', async () => {
    assert.equal((await fetch(base() + '/health')).status, 200);
    const host = await Page.open(server.url);
    host.send({ type: 'create', starts: 'me' });
    await host.next('created');
    host.send({ type: 'take', letter: 'Q' });
    await host.next('letter');
    const metrics = await (await fetch(base() + '/metrics')).text();
    assert.match(metrics, /^travolinde_letters_total 1$/m);
    assert.match(metrics, /^travolinde_connections 1$/m);
    assert.match(metrics, /^travolinde_open_matches 1$/m);
    assert.match(metrics, /^travolinde_letter_round_trip_seconds_count 1$/m);
    assert.match(metrics, /^travolinde_store_errors_total 0$/m);
    host.close();
  });

  test('a WebSocket from a page of another site is refused', async () => {
    const foreign = new (await import('ws')).default(server.url, { headers: { Origin: 'https://evil.example' } });
    const [error] = await once(foreign, 'error');
    assert.match(String(error.message), /403/);
    const own = await Page.open(server.url, { Origin: base() });
    own.close();
  });
});
