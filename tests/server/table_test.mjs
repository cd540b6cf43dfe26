// SPDX-License-Identifier: GPL-3.0-or-later
// Two people at one table through the real server: a friend's link taken once, each side's
// presence, a resignation, a rematch, names, the list of a browser's matches, and pages paired
// with whoever waits, on one server and (on PostgreSQL) across two. Every new message's bad
// forms are sent raw and must leave the store as it was.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { startServer, stopServer, Page, sqliteDump, serverBinary, totalsOf } from './lib.mjs';

const tempDir = () => mkdtempSync(join(tmpdir(), 'travolinde-table-'));
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// A match made by `host`, its link opened by a fresh page: both pages and what they were told.
async function friendMatch(url, { starts = 'me', hostName, guestName } = {}) {
  const host = await Page.open(url);
  host.send({ type: 'create', starts, ...(hostName ? { name: hostName } : {}) });
  const created = await host.next('created');
  const hostPosition = await host.next('position');
  const guest = await Page.open(url);
  const own = randomBytes(16).toString('hex');
  guest.send({ type: 'join', secret: created.friend_secret, seat_secret: own, ...(guestName ? { name: guestName } : {}) });
  const seat = await guest.next('seat');
  assert.equal(seat.secret, own);
  const guestPosition = await guest.next('position');
  return { host, guest, created, own, hostPosition, guestPosition };
}

const stores = [['SQLite', () => join(tempDir(), 'store.sqlite')]];
if (process.env.TRAVOLINDE_PG) stores.push(['PostgreSQL', () => process.env.TRAVOLINDE_PG]);
else test('PostgreSQL', { skip: 'TRAVOLINDE_PG not set (tests/server/with_postgres.sh sets it)' }, () => {});

for (const [kind, makeStore] of stores) describe(`the table on ${kind}`, () => {
  let store, server;
  const grace = 1; // seconds
  before(async () => {
    store = makeStore();
    server = await startServer(['--store', store, '--presence-grace', String(grace), '--rate', '1000']);
  });
  after(async () => {
    await stopServer(server);
    if (kind === 'SQLite') rmSync(join(store, '..'), { recursive: true, force: true });
  });

  test('a friend\'s link is taken once: a third page watches the letters and cannot take', async () => {
    const { host, guest, created, own } = await friendMatch(server.url);
    const third = await Page.open(server.url);
    third.send({ type: 'join', secret: created.friend_secret, seat_secret: randomBytes(16).toString('hex') });
    assert.equal((await third.next('watch')).reason, 'seat_taken');
    const watched = await third.next('position');
    assert.equal(watched.seat, null);
    host.send({ type: 'take', letter: 'K' });
    assert.equal((await third.next('letter')).letter, 'K');
    await host.next('letter');
    third.send({ type: 'take', letter: 'L' });
    assert.equal((await third.next('error')).code, 'watching');
    for (const message of [{ type: 'resign' }, { type: 'rematch' }, { type: 'claim' }]) {
      third.send(message);
      assert.equal((await third.next('error')).code, 'watching', message.type);
    }
    // The friend's own secret, or the link sent again with it, is still the seat.
    const back = await Page.open(server.url);
    back.send({ type: 'join', secret: created.friend_secret, seat_secret: own });
    assert.equal((await back.next('seat')).secret, own);
    assert.equal((await back.next('position')).seat, 'computer');
    back.send({ type: 'take', letter: 'L' });
    assert.equal((await host.next('letter')).letter, 'L');
    for (const page of [host, guest, third, back]) page.close();
  });

  test('presence: the creator told the moment its link is opened, a leave past the grace and the return', async () => {
    const host = await Page.open(server.url);
    host.send({ type: 'create', starts: 'me' });
    const created = await host.next('created');
    await host.next('position');
    const alone = await host.next('presence');
    assert.deepEqual([alone.seat, alone.here, alone.event], ['computer', false, 'now']);
    let guest = await Page.open(server.url);
    const opened = performance.now();
    guest.send({ type: 'join', secret: created.friend_secret });
    const own = (await guest.next('seat')).secret;
    const joined = await host.next('presence');
    assert.deepEqual([joined.seat, joined.here, joined.event], ['computer', true, 'joined']);
    const toldJoin = joined.at - opened;
    // The guest hears the host is there.
    const hostHere = await guest.next('presence');
    assert.deepEqual([hostHere.seat, hostHere.here], ['player', true]);

    // A reload within the grace: nobody is told.
    guest.kill();
    await pause(200);
    guest = await Page.open(server.url);
    guest.send({ type: 'join', secret: own });
    await guest.next('position');
    await pause(grace * 1000 + 400);
    assert.equal(host.inbox.filter((m) => m.type === 'presence').length, 0, JSON.stringify(host.inbox));

    // Gone for good: told after the grace, within a second of it.
    const closed = performance.now();
    guest.kill();
    const left = await host.next('presence', 5000);
    assert.deepEqual([left.seat, left.here, left.event], ['computer', false, 'left']);
    const toldLeave = left.at - closed;
    assert.ok(toldLeave >= grace * 1000 - 50, `told after ${toldLeave} ms`);
    assert.ok(toldLeave <= grace * 1000 + 1000, `told after ${toldLeave} ms`);
    assert.equal(typeof left.seen, 'number');

    const returned = performance.now();
    guest = await Page.open(server.url);
    guest.send({ type: 'join', secret: own });
    const back = await host.next('presence');
    const toldBack = back.at - returned;
    assert.deepEqual([back.seat, back.here, back.event], ['computer', true, 'back']);
    assert.ok(toldBack <= 1000, `told after ${toldBack} ms`);
    console.log(`# presence on ${kind}: link opened told in ${toldJoin.toFixed(1)} ms, leave told ${(toldLeave - grace * 1000).toFixed(1)} ms after a ${grace} s grace, return told in ${toldBack.toFixed(1)} ms`);
    host.close();
    guest.close();
  });

  test('a resignation ends the match at once, the other side the winner, with a record', async () => {
    const { host, guest, created } = await friendMatch(server.url, { starts: 'friend' });
    guest.send({ type: 'take', letter: 'C' });
    await host.next('letter');
    host.send({ type: 'resign', ref: 'r1' });
    const [mine, theirs] = await Promise.all([host.next('ended'), guest.next('ended')]);
    assert.deepEqual({ ...mine, at: 0 }, { ...theirs, at: 0 });
    assert.deepEqual([mine.state, mine.result, mine.by], ['resigned', 'computer', 'player']);
    guest.send({ type: 'take', letter: 'D' });
    assert.equal((await guest.next('error')).code, 'match_over');
    host.send({ type: 'resign' });
    assert.equal((await host.next('error')).code, 'match_over');
    const late = await Page.open(server.url);
    late.send({ type: 'join', secret: created.secret });
    const position = await late.next('position');
    assert.deepEqual([position.state, position.result, position.next], ['resigned', 'computer', null]);
    const records = execFileSync(serverBinary, ['--store', store, '--export-records'], { encoding: 'utf8' })
      .trim().split('\n').map((l) => JSON.parse(l)).filter((r) => r.letters === 'C' && r.ended === 'resigned');
    assert.ok(records.length >= 1);
    const [record] = records;
    assert.deepEqual([record.result, record.winner, record.level, record.opponent], ['abandoned', 'computer', 0, 'person']);
    for (const page of [host, guest, late]) page.close();
  });

  test('a rematch once both ask: a fresh deal, the opener swapped, the same seats and no new link', async () => {
    const { host, guest, created, own, hostPosition } = await friendMatch(server.url, { starts: 'me', hostName: 'Ada', guestName: 'Bea' });
    host.send({ type: 'rematch' });
    assert.equal((await host.next('error')).code, 'match_open');
    guest.send({ type: 'resign' });
    await Promise.all([host.next('ended'), guest.next('ended')]);
    host.send({ type: 'rematch' });
    const asked = await guest.next('rematch');
    assert.deepEqual(asked.asked, ['player']);
    assert.equal(asked.next, undefined);
    assert.deepEqual((await host.next('rematch')).asked, ['player']);
    guest.send({ type: 'rematch' });
    const [a, b] = await Promise.all([host.next('rematch'), guest.next('rematch')]);
    assert.equal(a.next, b.next);
    assert.notEqual(a.next, created.match);
    const [p, q] = await Promise.all([host.next('position'), guest.next('position')]);
    assert.equal(p.match, a.next);
    assert.deepEqual([p.seat, q.seat], ['player', 'computer']);
    assert.equal(p.opener, 'computer', 'the opener swapped');
    assert.deepEqual(p.colours, { computer: 0, player: 1 });
    assert.notDeepEqual(p.cells, hostPosition.cells);
    assert.deepEqual(p.names, { player: 'Ada', computer: 'Bea' });
    assert.equal(p.letters, '');
    // The seats' secrets lead to the rematch; the friend's link still only watches it.
    guest.send({ type: 'take', letter: 'Z' });
    assert.equal((await host.next('letter')).letter, 'Z');
    for (const [secret, seat] of [[created.secret, 'player'], [own, 'computer'], [created.friend_secret, null]]) {
      const page = await Page.open(server.url);
      page.send({ type: 'join', secret });
      const position = await page.next('position');
      assert.deepEqual([position.match, position.seat, position.letters], [a.next, seat, 'Z']);
      assert.deepEqual(position.totals, totalsOf(position.cells, 'computer', 'Z'));
      page.close();
    }
    host.close();
    guest.close();
  });

  test('a name holding markup is kept and forwarded as the same text', async () => {
    const name = '<script>x</script>';
    assert.ok(name.length <= 20);
    const { host, guest, own } = await friendMatch(server.url, { hostName: name, guestName: '"&<b>' });
    assert.equal((await guest.next('presence', 5000, (m) => m.seat === 'player')).name, name);
    const told = await host.next('presence', 5000, (m) => m.event === 'joined');
    assert.equal(told.name, '"&<b>');
    // Back within the grace under another name: the host hears the new name.
    guest.kill();
    const again = await Page.open(server.url);
    again.send({ type: 'join', secret: own, name: 'Lia' });
    const renamed = await host.next('presence', 5000, (m) => m.name === 'Lia');
    assert.equal(renamed.here, true);
    host.close();
    again.close();
    const refused = await Page.open(server.url);
    refused.send({ type: 'create', starts: 'me', name: 'x'.repeat(21) });
    assert.equal((await refused.next('error')).code, 'bad_field');
    refused.close();
  });

  test('the matches a browser holds, listed with whose turn it is', async () => {
    const { host, guest, created, own } = await friendMatch(server.url, { starts: 'me' });
    const page = await Page.open(server.url);
    page.send({ type: 'list', secrets: [created.secret, own, created.friend_secret, '0'.repeat(32), 'junk'] });
    const { matches } = await page.next('matches');
    assert.equal(matches.length, 5);
    assert.deepEqual(matches.map((m) => [m.match, m.seat ?? null, m.your_turn ?? null]), [
      [created.match, 'player', true], [created.match, 'computer', false], [created.match, null, false], [null, null, null], [null, null, null],
    ]);
    assert.equal(matches[0].next, 'player');
    assert.equal(page.inbox.length, 0);
    for (const p of [host, guest, page]) p.close();
  });

  test('two pages waiting are paired into a match with a random opener; a waiting page can cancel', async () => {
    const openers = new Set();
    const times = [];
    // Until both openers are seen: a fair draw gives the same one 40 times in a row once in 2^39.
    for (let round = 0; round < 40 && (openers.size < 2 || round < 3); round++) {
      const one = await Page.open(server.url);
      one.send({ type: 'pair', name: 'Uno' });
      await one.next('waiting');
      const two = await Page.open(server.url);
      const asked = performance.now();
      two.send({ type: 'pair', name: 'Due' });
      const [a, b] = await Promise.all([one.next('paired'), two.next('paired')]);
      times.push(Math.max(a.at, b.at) - asked);
      assert.equal(a.match, b.match);
      assert.deepEqual([a.seat, b.seat], ['player', 'computer']);
      assert.notEqual(a.secret, b.secret);
      const [p, q] = await Promise.all([one.next('position'), two.next('position')]);
      assert.deepEqual(p.cells, q.cells);
      assert.deepEqual(p.names, { player: 'Uno', computer: 'Due' });
      openers.add(p.opener);
      // Each page's secret is its seat.
      const back = await Page.open(server.url);
      back.send({ type: 'join', secret: a.secret });
      assert.equal((await back.next('position')).seat, 'player');
      for (const page of [one, two, back]) page.close();
    }
    assert.equal(openers.size, 2);
    times.sort((x, y) => x - y);
    console.log(`# pairing on one server (${kind}): median ${times[times.length >> 1].toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms`);
    assert.ok(times.at(-1) <= 200, `paired in ${times.at(-1)} ms`);

    // The records exported beside the running server leave its queue as it was.
    const waiter = await Page.open(server.url);
    waiter.send({ type: 'pair' });
    await waiter.next('waiting');
    execFileSync(serverBinary, ['--store', store, '--export-records'], { encoding: 'utf8' });
    const newcomer = await Page.open(server.url);
    newcomer.send({ type: 'pair' });
    const [w, n] = await Promise.all([waiter.next('paired'), newcomer.next('paired')]);
    assert.equal(w.match, n.match);
    waiter.close();
    newcomer.close();

    const cancelled = await Page.open(server.url);
    cancelled.send({ type: 'pair' });
    await cancelled.next('waiting');
    cancelled.send({ type: 'cancel_pair' });
    await cancelled.next('pair_cancelled');
    const later = await Page.open(server.url);
    later.send({ type: 'pair' });
    await later.next('waiting');
    // A page that left while waiting is out of the queue as well.
    later.close();
    await pause(100);
    const three = await Page.open(server.url);
    three.send({ type: 'pair' });
    await three.next('waiting');
    three.send({ type: 'cancel_pair' });
    await three.next('pair_cancelled');
    assert.equal(cancelled.inbox.filter((m) => m.type === 'paired').length, 0);
    cancelled.close();
    three.close();
  });
});

describe('every new message\'s bad forms, sent raw, on SQLite', () => {
  let dir, store, server, host, guest, watcher;
  before(async () => {
    dir = tempDir();
    store = join(dir, 'store.sqlite');
    server = await startServer(['--store', store, '--rate', '1000']);
    ({ host, guest } = await friendMatch(server.url, { starts: 'me' }));
    const created = host.inbox.length ? null : null;
    void created;
    watcher = await Page.open(server.url);
    const link = execFileSync('sqlite3', [store, 'SELECT 1'], { encoding: 'utf8' });
    void link;
    host.inbox.length = 0;
    guest.inbox.length = 0;
  });
  after(async () => {
    for (const page of [host, guest, watcher]) page.close();
    await stopServer(server);
    rmSync(dir, { recursive: true, force: true });
  });

  const secret = 'a'.repeat(32);
  const cases = [
    ['join, seat_secret of the wrong form', null, { type: 'join', secret, seat_secret: 'xyz' }, 'bad_field'],
    ['join, seat_secret not a string', null, { type: 'join', secret, seat_secret: 5 }, 'bad_field'],
    ['join, name too long', null, { type: 'join', secret, name: 'n'.repeat(21) }, 'bad_field'],
    ['join, name not a string', null, { type: 'join', secret, name: ['x'] }, 'bad_field'],
    ['join, name with a line end', null, { type: 'join', secret, name: 'a\nb' }, 'bad_field'],
    ['create, name too long', null, { type: 'create', starts: 'me', name: 'é'.repeat(21) }, 'bad_field'],
    ['pair, name not a string', null, { type: 'pair', name: 7 }, 'bad_field'],
    ['pair, name with a control character', null, { type: 'pair', name: 'a\u0007' }, 'bad_field'],
    ['resign before joining', null, { type: 'resign' }, 'not_joined'],
    ['claim before joining', null, { type: 'claim' }, 'not_joined'],
    ['rematch before joining', null, { type: 'rematch' }, 'not_joined'],
    ['resign naming another match', () => host, { type: 'resign', match: '0000000000000000' }, 'wrong_match'],
    ['resign, match not a string', () => host, { type: 'resign', match: 1 }, 'bad_field'],
    ['claim while the other is there', () => host, { type: 'claim' }, 'not_claimable'],
    ['claim on one\'s own turn', () => guest, { type: 'claim' }, 'not_claimable'],
    ['rematch while the match is open', () => guest, { type: 'rematch' }, 'match_open'],
    ['list without secrets', null, { type: 'list' }, 'bad_field'],
    ['list, secrets not a list', null, { type: 'list', secrets: 'a' }, 'bad_field'],
    ['list, a secret not a string', null, { type: 'list', secrets: [secret, 1] }, 'bad_field'],
    ['list, too many secrets', null, { type: 'list', secrets: Array(33).fill('b') }, 'bad_field'],
    ['cancel_pair while not waiting', null, { type: 'cancel_pair' }, 'not_waiting'],
    ['too large, its ref kept', null, { type: 'pair', name: 'x', pad: 'p'.repeat(1100) }, 'too_large'],
  ];
  cases.forEach(([name, who, message, code], i) => {
    test(`${name}: ${code} with its ref, the store unchanged`, async () => {
      const before = sqliteDump(store);
      const page = who ? who() : await Page.open(server.url);
      const ref = i % 2 === 0 ? i : `ref-${i}`;
      page.send(JSON.stringify({ ...message, ref }));
      const error = await page.next();
      assert.equal(error.type, 'error', JSON.stringify(error));
      assert.equal(error.code, code);
      assert.equal(error.ref, ref);
      assert.ok(error.message.length > 0);
      await pause(20);
      assert.equal(sqliteDump(store), before);
      if (!who) page.close();
    });
  });

  test('a second pair while waiting is refused with its ref, and the queue keeps one', async () => {
    const page = await Page.open(server.url);
    page.send({ type: 'pair' });
    await page.next('waiting');
    const before = sqliteDump(store);
    page.send({ type: 'pair', ref: 'again' });
    const error = await page.next('error');
    assert.deepEqual([error.code, error.ref], ['already_waiting', 'again']);
    assert.equal(sqliteDump(store), before);
    page.close();
  });
});

describe('the rate limit', () => {
  test('a connection over the rate is capped after a long quiet; the refusal carries its ref', async () => {
    const dir = tempDir();
    const server = await startServer(['--store', join(dir, 's.sqlite'), '--rate', '5']);
    try {
      const page = await Page.open(server.url);
      page.send({ type: 'take', letter: 'A' });
      await page.next('error');
      // 2.5 s of quiet would add 12.5 messages to a bucket that never filled up to its
      // brim: a flood of 30 must still pass 10 (the burst) and no more.
      await pause(2500);
      for (let i = 0; i < 30; i++) page.send({ type: 'take', letter: 'A', ref: i });
      const errors = [];
      for (let i = 0; i < 30; i++) errors.push(await page.next('error'));
      assert.equal(errors.filter((e) => e.code === 'not_joined').length, 10);
      const limited = errors.filter((e) => e.code === 'rate_limited');
      assert.equal(limited.length, 20);
      assert.deepEqual(errors.map((e) => e.ref), [...Array(30).keys()]);
      page.close();
    } finally {
      await stopServer(server);
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

if (process.env.TRAVOLINDE_PG) describe('the table across two servers on one PostgreSQL', () => {
  let one, two;
  before(async () => {
    one = await startServer(['--store', process.env.TRAVOLINDE_PG, '--presence-grace', '1']);
    two = await startServer(['--store', process.env.TRAVOLINDE_PG, '--presence-grace', '1']);
  });
  after(async () => {
    await stopServer(one);
    await stopServer(two);
  });

  test('two pages on two servers paired through the database', async () => {
    const times = [];
    for (let round = 0; round < 5; round++) {
      const a = await Page.open(one.url);
      a.send({ type: 'pair', name: 'Est' });
      await a.next('waiting');
      const b = await Page.open(two.url);
      const asked = performance.now();
      b.send({ type: 'pair', name: 'Ovest' });
      const [pa, pb] = await Promise.all([a.next('paired'), b.next('paired')]);
      times.push(Math.max(pa.at, pb.at) - asked);
      assert.equal(pa.match, pb.match);
      const [p, q] = await Promise.all([a.next('position'), b.next('position')]);
      assert.deepEqual(p.cells, q.cells);
      // They play across the servers.
      const opener = p.opener === 'player' ? a : b;
      const other = opener === a ? b : a;
      opener.send({ type: 'take', letter: 'M' });
      assert.equal((await other.next('letter')).letter, 'M');
      a.close();
      b.close();
    }
    times.sort((x, y) => x - y);
    console.log(`# pairing across two servers: median ${times[2].toFixed(1)} ms, max ${times[4].toFixed(1)} ms`);
    assert.ok(times[4] <= 500, `paired in ${times[4]} ms`);
  });

  test('a friend\'s link opened at once on two servers gives its seat to one page', async () => {
    for (let round = 0; round < 6; round++) {
      const host = await Page.open(one.url);
      host.send({ type: 'create', starts: 'me' });
      const created = await host.next('created');
      const a = await Page.open(one.url);
      const b = await Page.open(two.url);
      a.send({ type: 'join', secret: created.friend_secret });
      b.send({ type: 'join', secret: created.friend_secret });
      const [pa, pb] = await Promise.all([a.next('position'), b.next('position')]);
      assert.deepEqual([pa.seat, pb.seat].sort(), ['computer', null], `round ${round}`);
      const watcher = pa.seat === null ? a : b;
      assert.equal(watcher.inbox.filter((m) => m.type === 'seat').length, 0);
      for (const page of [host, a, b]) page.close();
    }
  });

  test('pages asking at once on two servers are paired with each other', async () => {
    for (let round = 0; round < 5; round++) {
      const a = await Page.open(one.url);
      const b = await Page.open(two.url);
      a.send({ type: 'pair' });
      b.send({ type: 'pair' });
      const [pa, pb] = await Promise.all([a.next('paired', 2000), b.next('paired', 2000)]);
      assert.equal(pa.match, pb.match);
      a.close();
      b.close();
    }
  });

  test('presence and the end of a match told across the servers', async () => {
    const host = await Page.open(one.url);
    host.send({ type: 'create', starts: 'me' });
    const created = await host.next('created');
    const guest = await Page.open(two.url);
    guest.send({ type: 'join', secret: created.friend_secret });
    const joined = await host.next('presence');
    while (joined.event !== 'joined') Object.assign(joined, await host.next('presence'));
    assert.equal(joined.here, true);
    const closed = performance.now();
    guest.kill();
    let left = await host.next('presence', 5000);
    while (left.event !== 'left') left = await host.next('presence', 5000);
    assert.ok(left.at - closed <= 2000);
    const again = await Page.open(two.url);
    const own = (await guest.next('seat').catch(() => null))?.secret;
    void own;
    again.send({ type: 'join', secret: created.secret });
    await again.next('position');
    host.send({ type: 'resign' });
    const [x, y] = await Promise.all([host.next('ended'), again.next('ended')]);
    assert.deepEqual([x.state, x.result, y.state, y.result], ['resigned', 'computer', 'resigned', 'computer']);
    host.close();
    again.close();
  });
  test('a seat\'s page on a server killed is told gone after a few quiet beats', async () => {
    const host = await Page.open(one.url);
    host.send({ type: 'create', starts: 'me' });
    const created = await host.next('created');
    const guest = await Page.open(two.url);
    guest.send({ type: 'join', secret: created.friend_secret });
    let joined = await host.next('presence');
    while (joined.event !== 'joined') joined = await host.next('presence');
    // Still there while its server says so, beat after beat (a beat is 2 s with a 1 s grace).
    await pause(7000);
    assert.equal(host.inbox.filter((m) => m.type === 'presence' && !m.here).length, 0, JSON.stringify(host.inbox));
    const killed = performance.now();
    two.child.kill('SIGKILL');
    const left = await host.next('presence', 12000);
    assert.deepEqual([left.seat, left.here, left.event], ['computer', false, 'left']);
    const after = left.at - killed;
    console.log(`# a server killed: its seat told gone after ${(after / 1000).toFixed(1)} s`);
    assert.ok(after <= 9000, `told after ${after} ms`);
    host.close();
  });
});
