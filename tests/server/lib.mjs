// SPDX-License-Identifier: GPL-3.0-or-later
// What the server's tests and its load tool share: starting the real program, and a page's
// side of the WebSocket protocol.
import { spawn, execFileSync } from 'node:child_process';
import { once } from 'node:events';
import WebSocket from 'ws';

export const serverBinary = process.env.TRAVOLINDE_SERVER ?? new URL('../../build/dev/travolinde-server', import.meta.url).pathname;

// Starts the server on a free port with `args`; resolves once it listens.
export async function startServer(args, { quiet = true } = {}) {
  const child = spawn(serverBinary, ['--port', '0', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start:\n${log}`)), 10000);
    child.stderr.on('data', (chunk) => {
      log += chunk;
      if (log.length > 1e6) log = log.slice(-1e5);
      if (child.port) return;
      const found = /listening on http:\/\/[^:]+:(\d+)/.exec(log);
      if (found) {
        clearTimeout(timer);
        child.port = Number(found[1]);
        resolve(child.port);
      }
    });
    child.on('exit', (code) => reject(new Error(`server ended with ${code}:\n${log}`)));
  });
  if (!quiet) child.stderr.pipe(process.stderr);
  return { child, port, log: () => log, url: `ws://127.0.0.1:${port}/ws` };
}

export async function stopServer(server, signal = 'SIGTERM') {
  if (server.child.exitCode !== null || server.child.signalCode !== null) return server.child.exitCode;
  server.child.kill(signal);
  const [code] = await once(server.child, 'exit');
  return code;
}

// A page: its messages in arrival order, each awaited by type.
export class Page {
  static async open(url, headers = {}) {
    const page = new Page(new WebSocket(url, { headers }));
    await once(page.ws, 'open');
    return page;
  }

  constructor(ws) {
    this.ws = ws;
    this.inbox = [];
    this.waiting = [];
    this.closed = null;
    ws.on('message', (data) => {
      const message = JSON.parse(String(data));
      message.at = performance.now();
      this.inbox.push(message);
      this.flush();
    });
    ws.on('close', (code) => { this.closed = code; this.flush(); });
    ws.on('error', () => {});
  }

  flush() {
    for (const wait of [...this.waiting]) {
      const index = this.inbox.findIndex(wait.match);
      if (index >= 0) {
        const [message] = this.inbox.splice(index, 1);
        this.waiting.splice(this.waiting.indexOf(wait), 1);
        clearTimeout(wait.timer);
        wait.resolve(message);
      } else if (this.closed !== null) {
        this.waiting.splice(this.waiting.indexOf(wait), 1);
        clearTimeout(wait.timer);
        wait.reject(new Error(`connection closed (${this.closed}) while waiting`));
      }
    }
  }

  // The next message of `type` (any type when null) that `wanted` accepts.
  next(type = null, timeout = 5000, wanted = () => true) {
    const match = (m) => (type === null || m.type === type) && wanted(m);
    return new Promise((resolve, reject) => {
      const wait = { match, resolve, reject };
      wait.timer = setTimeout(() => {
        this.waiting.splice(this.waiting.indexOf(wait), 1);
        reject(new Error(`no ${type ?? 'message'} within ${timeout} ms; inbox ${JSON.stringify(this.inbox)}`));
      }, timeout);
      this.waiting.push(wait);
      this.flush();
    });
  }

  send(message) { this.ws.send(typeof message === 'string' ? message : JSON.stringify(message)); }
  close() { this.ws.close(); }
  kill() { this.ws.terminate(); }
}

// A whole-metre leg: the largest whole number whose square is at most the squared distance,
// worked out here in integers, apart from the server's code.
export function legMetres(a, b) {
  const d2 = (a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2;
  let m = Math.floor(Math.sqrt(d2));
  while (m * m > d2) m -= 1;
  while ((m + 1) * (m + 1) <= d2) m += 1;
  return m;
}

// Each side's total for `letters` taken in order from `opener` on `cells`.
export function totalsOf(cells, opener, letters) {
  const other = opener === 'player' ? 'computer' : 'player';
  const totals = { player: 0, computer: 0 };
  const last = { player: null, computer: null };
  [...letters].forEach((letter, pick) => {
    const side = pick % 2 === 0 ? opener : other;
    const cell = cells[letter.charCodeAt(0) - 65];
    if (last[side] !== null) totals[side] += legMetres(last[side], cell);
    last[side] = cell;
  });
  return totals;
}

export function resultOf(totals) {
  return totals.player < totals.computer ? 'player' : totals.computer < totals.player ? 'computer' : 'draw';
}

export const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

export function freeLetters(letters) {
  return [...ALPHABET].filter((l) => !letters.includes(l));
}

// The store's rows as text, to see that a refused message changed nothing.
export function sqliteDump(file) {
  return execFileSync('sqlite3', [file, 'SELECT id, letters, state, record, touched, winner, player_name, computer_name, rematch, next_match FROM matches ORDER BY id; SELECT hash, match_id, seat, kind FROM seats ORDER BY hash; SELECT ticket, hash, name FROM waiting ORDER BY ticket;'], { encoding: 'utf8' });
}
