// SPDX-License-Identifier: GPL-3.0-or-later
// The server's load tool: many matches at once between pairs of pages, each page its own
// WebSocket connection, letters at a person's random pace or as fast as the server answers,
// and optionally the server killed with SIGKILL and started again during the run. Bounded in
// matches and in time. At the end every match is read back from the store: every letter a page
// was told was kept must be there, once, at its place, and every match finished with the totals
// the letters give.
//
//   node load.mjs [--matches N] [--mode pace|fast] [--store sqlite|pg] [--kills K]
//                 [--pace MIN,MAX (ms)] [--kill-every MS] [--limit SECONDS] [--servers 1|2]
//                 [--resign-every N]
// With --resign-every N, one match in N is resigned by its friend after a few letters, then
// both pages ask for a rematch and play the rematch to its end; the resigned match must be
// kept as resigned with every letter acknowledged, and the rematch finished as any other.
// With --servers 2 (PostgreSQL only) each match's two pages are on two servers sharing the
// database, so every round trip crosses from one server to the other.
import { execFileSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';
import { randomBytes } from 'node:crypto';
import { startServer, stopServer, totalsOf, resultOf, freeLetters } from './lib.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) => {
  if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]]);
  return pairs;
}, []));
const matches = Number(args.matches ?? 100);
const mode = args.mode ?? 'fast';
const storeKind = args.store ?? 'sqlite';
const kills = Number(args.kills ?? 0);
const [paceMin, paceMax] = (args.pace ?? '300,1500').split(',').map(Number);
const limit = Number(args.limit ?? 120) * 1000;
const servers = Number(args.servers ?? 1);
const killEvery = Number(args['kill-every'] ?? (mode === 'fast' ? 400 : 1500));
const resignEvery = Number(args['resign-every'] ?? 0);
if ((servers !== 1 && servers !== 2) || (servers === 2 && storeKind !== 'pg')
    || !(matches >= 1 && matches <= 5000) || !['pace', 'fast'].includes(mode) || !(kills >= 0 && kills <= 50)) {
  console.error('load.mjs: bad arguments (see the head of the file)');
  process.exit(2);
}

const dir = mkdtempSync(join(tmpdir(), 'travolinde-load-'));
let store;
if (storeKind === 'pg') {
  store = process.env.TRAVOLINDE_PG;
  if (!store) {
    console.error('load.mjs: --store pg needs TRAVOLINDE_PG (run under with_postgres.sh)');
    process.exit(2);
  }
} else {
  store = join(dir, 'load.sqlite');
}
// A page sends one letter per round trip; the run lifts the per-connection limit meant for a
// person so that "as fast as possible" measures the server, not its guard.
const serverArgs = ['--store', store, '--rate', '1000', '--max-connections', String(2 * matches + 100)];
let server = await startServer(serverArgs);
const port = server.port;
const url = `ws://127.0.0.1:${port}/ws`;
const second = servers === 2 ? await startServer(serverArgs) : null;
const guestUrl = second ? second.url : url;

const started = performance.now();
const roundTrips = [];
const acknowledged = new Map(); // match -> Map(pick -> letter) a page was told was kept
const sentAt = new Map(); // `${match}:${pick}` -> when the letter left its page
let lettersTold = 0;
let reconnects = 0;
let errors = {};
let finished = 0;
let serverDown = false;

function pace() {
  return mode === 'fast' ? 0 : paceMin + Math.random() * (paceMax - paceMin);
}

// One page: connects, joins its seat, takes a letter when it is its turn, comes back after a
// lost connection with backoff and jitter.
class Seat {
  constructor(game, seat) {
    this.game = game;
    this.seat = seat;
    this.secret = null;
    this.letters = '';
    this.next = null;
    this.state = 'open';
    this.pending = null;
    this.timer = null;
    this.failures = 0;
    this.done = false;
  }

  connect(first) {
    const ws = new WebSocket(this.seat === 'player' ? url : guestUrl, { perMessageDeflate: false });
    this.ws = ws;
    ws.on('open', () => {
      this.failures = 0;
      if (first) first(ws);
      else ws.send(JSON.stringify({ type: 'join', secret: this.secret, ...(this.own ? { seat_secret: this.own } : {}) }));
    });
    ws.on('message', (data) => this.receive(JSON.parse(String(data))));
    ws.on('error', () => {});
    ws.on('close', () => {
      clearTimeout(this.timer);
      this.pending = null;
      if (this.done) return;
      // The server is gone or restarting: back off with jitter, then rejoin with the secret.
      this.failures += 1;
      reconnects += 1;
      const delay = Math.min(2000, 50 * 2 ** Math.min(this.failures, 6)) * (0.5 + Math.random());
      this.timer = setTimeout(() => this.connect(null), delay);
      first = null;
    });
  }

  receive(message) {
    const now = performance.now();
    if (message.type === 'created') {
      this.secret = message.secret;
      this.game.match = message.match;
      this.game.friendSecret = message.friend_secret;
      // The friend's link with a seat secret of the page's own, sent again (the same) after
      // a lost answer, until the server's "seat" says the link is taken.
      const guest = this.game.guest;
      guest.secret = message.friend_secret;
      guest.own = randomBytes(16).toString('hex');
      guest.connect((ws) => ws.send(JSON.stringify({ type: 'join', secret: message.friend_secret, seat_secret: guest.own })));
      return;
    }
    if (message.type === 'seat') {
      this.secret = message.secret;
      return;
    }
    if (message.type === 'position') {
      if (this.game.match !== null && message.match !== this.game.match) {
        // The rematch: both seats' secrets lead to it now.
        this.game.first ??= this.game.match;
        this.game.match = message.match;
      }
      this.letters = message.letters;
      this.next = message.next;
      this.state = message.state;
      this.game.cells = message.cells;
      this.game.opener = message.opener;
      this.game.joined.add(this.seat);
    } else if (message.type === 'letter') {
      if (message.pick !== this.letters.length) {
        // A gap: ask for the whole position.
        this.ws.send(JSON.stringify({ type: 'join', secret: this.secret, ...(this.own ? { seat_secret: this.own } : {}) }));
        return;
      }
      this.letters += message.letter;
      this.next = message.next;
      this.state = message.state;
      const key = `${message.match}:${message.pick}`;
      if (message.side === this.seat) {
        let kept = acknowledged.get(message.match);
        if (!kept) acknowledged.set(message.match, (kept = new Map()));
        kept.set(message.pick, message.letter);
        lettersTold += 1;
        this.pending = null;
      } else if (sentAt.has(key)) {
        roundTrips.push(now - sentAt.get(key));
        sentAt.delete(key);
      }
    } else if (message.type === 'ended') {
      this.state = message.state;
      this.pending = null;
    } else if (message.type === 'error') {
      errors[message.code] = (errors[message.code] ?? 0) + 1;
      this.pending = null;
      this.ws.send(JSON.stringify({ type: 'join', secret: this.secret, ...(this.own ? { seat_secret: this.own } : {}) }));
      return;
    }
    if (this.state === 'resigned' && this.game.mix) {
      // Both ask for the rematch (again after a lost connection: asking twice is harmless).
      if (message.type === 'ended' || message.type === 'position') this.ws.send(JSON.stringify({ type: 'rematch' }));
      return;
    }
    if (this.state !== 'open') {
      if (!this.done) {
        this.done = true;
        if (this.game.host.done && this.game.guest.done) {
          finished += 1;
          this.game.host.ws.close();
          this.game.guest.ws.close();
        }
      }
      return;
    }
    if (this.next === this.seat && this.pending === null && this.game.joined.size === 2) this.play();
    // The other seat may have been waiting for this one to join.
    const other = this.seat === 'player' ? this.game.guest : this.game.host;
    if (other.next === other.seat && other.pending === null && other.state === 'open' && this.game.joined.size === 2
        && other.ws?.readyState === WebSocket.OPEN && other.letters === this.letters) other.play();
  }

  play() {
    const pick = this.letters.length;
    this.pending = pick;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      if (this.pending !== pick || this.ws.readyState !== WebSocket.OPEN) return;
      if (this.game.mix && !this.game.first && this.seat === 'computer' && pick >= 5) {
        this.ws.send(JSON.stringify({ type: 'resign' }));
        return;
      }
      const free = freeLetters(this.letters);
      const letter = free[Math.floor(Math.random() * free.length)];
      sentAt.set(`${this.game.match}:${pick}`, performance.now());
      this.ws.send(JSON.stringify({ type: 'take', letter }));
    }, pace());
  }
}

const games = [];
for (let i = 0; i < matches; i++) {
  const game = { match: null, first: null, joined: new Set(), mix: resignEvery > 0 && i % resignEvery === 0 };
  game.host = new Seat(game, 'player');
  game.guest = new Seat(game, 'computer');
  games.push(game);
}

function rssKiB(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return NaN;
  }
}

const rssBefore = rssKiB(server.child.pid);
// Matches opened a few at a time, so the connections do not all land in one instant.
for (let i = 0; i < games.length; i++) {
  const game = games[i];
  game.host.connect((ws) => ws.send(JSON.stringify({ type: 'create', starts: 'random' })));
  if (i % 50 === 49) await new Promise((r) => setTimeout(r, 20));
}
// The memory of every match open at once: measured once all are joined, at a person's pace
// well before any ends.
let rssOpen = NaN;
let openAtMeasure = 0;
const joinedAll = async () => {
  while (games.some((g) => g.joined.size < 2) && performance.now() - started < limit) await new Promise((r) => setTimeout(r, 50));
  openAtMeasure = games.filter((g) => !g.host.done).length;
  rssOpen = rssKiB(server.child.pid);
};
await joinedAll();

// SIGKILL at even intervals while the matches are played, started again on the same port.
const killTimes = [];
const fastAfter = performance.now();
let killed = 0;
const killer = (async () => {
  const spacing = killEvery;
  while (killed < kills && finished < matches && performance.now() - started < limit) {
    await new Promise((r) => setTimeout(r, spacing * (0.5 + Math.random())));
    if (finished >= matches) break;
    serverDown = true;
    server.child.kill('SIGKILL');
    await once(server.child, 'exit');
    killed += 1;
    killTimes.push(((performance.now() - started) / 1000).toFixed(1));
    server = await startServer([...serverArgs, '--port', String(port)]);
    serverDown = false;
  }
})();

while (finished < matches && performance.now() - started < limit) await new Promise((r) => setTimeout(r, 100));
const playSeconds = (performance.now() - fastAfter) / 1000;
await killer;
for (const game of games) {
  game.host.done = game.guest.done = true;
  game.host.ws?.terminate();
  game.guest.ws?.terminate();
}
await stopServer(server);
if (second) await stopServer(second);

// Read back from the store, apart from the server.
const rows = storeKind === 'pg'
  ? execFileSync('psql', [store, '-AtF', '\t', '-c', 'SELECT id, letters, state, record FROM matches'], { encoding: 'utf8', maxBuffer: 1 << 28 })
  : execFileSync('sqlite3', ['-separator', '\t', store, 'SELECT id, letters, state, record FROM matches'], { encoding: 'utf8', maxBuffer: 1 << 28 });
const stored = new Map(rows.trim().split('\n').filter(Boolean).map((line) => {
  const [id, letters, state, record] = line.split('\t');
  return [id, { letters, state, record }];
}));
const problems = [];
let lettersInStore = 0;
let resigned = 0;
for (const game of games) {
  if (game.mix) {
    const first = stored.get(game.first);
    if (!first) { problems.push(`match ${game.match}: no resigned match before its rematch`); continue; }
    resigned += 1;
    for (const [pick, letter] of acknowledged.get(game.first) ?? []) {
      if (first.letters[pick] !== letter) problems.push(`${game.first}: acknowledged ${letter} at ${pick} lost`);
    }
    const record = JSON.parse(first.record);
    if (first.state !== 'resigned' || record.ended !== 'resigned' || record.winner !== 'player' || record.letters !== first.letters)
      problems.push(`${game.first}: not kept as resigned (${first.state}, ${first.record})`);
  }
  const row = stored.get(game.match);
  if (!row) { problems.push(`match ${game.match} missing`); continue; }
  lettersInStore += row.letters.length;
  if (new Set(row.letters).size !== row.letters.length) problems.push(`${game.match}: a letter twice`);
  for (const [pick, letter] of acknowledged.get(game.match) ?? []) {
    if (row.letters[pick] !== letter) problems.push(`${game.match}: acknowledged ${letter} at ${pick} lost`);
  }
  if (row.state !== 'over' || row.letters.length !== 26) { problems.push(`${game.match}: not finished (${row.letters.length} letters)`); continue; }
  const record = JSON.parse(row.record);
  const totals = totalsOf(game.cells, game.opener, row.letters);
  if (record.player_total !== totals.player || record.computer_total !== totals.computer || record.result !== resultOf(totals) || record.letters !== row.letters)
    problems.push(`${game.match}: record ${row.record} against totals ${JSON.stringify(totals)}`);
}

roundTrips.sort((a, b) => a - b);
const q = (p) => (roundTrips.length ? roundTrips[Math.min(roundTrips.length - 1, Math.floor(p * roundTrips.length))] : NaN);
const summary = {
  store: storeKind, servers, mode, matches, connections: 2 * matches, kills: killed, killTimes,
  finished, resigned, lettersTold, lettersInStore, reconnects, errors,
  seconds: Number(playSeconds.toFixed(1)),
  lettersPerSecond: Number((lettersInStore / playSeconds).toFixed(0)),
  roundTripMs: { median: Number(q(0.5).toFixed(2)), p99: Number(q(0.99).toFixed(2)), max: Number(q(1).toFixed(2)), count: roundTrips.length },
  memory: { rssBeforeKiB: rssBefore, rssOpenKiB: rssOpen, openMatches: openAtMeasure, perOpenMatchKiB: Number(((rssOpen - rssBefore) / Math.max(1, openAtMeasure)).toFixed(1)) },
  problems: problems.slice(0, 20), problemCount: problems.length,
};
console.log(JSON.stringify(summary));
if (storeKind !== 'pg') rmSync(dir, { recursive: true, force: true });
// Fewer kills than asked means the matches ended first: the run proved less than it says.
if (killed < kills) console.error(`load.mjs: only ${killed} of ${kills} kills happened before the matches ended; give a smaller --kill-every or a slower --pace`);
process.exit(problems.length === 0 && finished === matches && killed === kills ? 0 : 1);
