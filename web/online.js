// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of a match between two people through travolinde-server: one WebSocket,
// come back by itself after a lost connection (backoff with jitter), and events for what the
// server says. No screen here: the page's render draws from the events.
//
//   const client = new OnlineClient({ url: OnlineClient.defaultUrl() });
//   client.addEventListener('position', (e) => render(e.detail));
//   client.addEventListener('letter', (e) => ...);   // { pick, letter, side, totals, next, state, result }
//   client.addEventListener('error', (e) => ...);    // { code, message }
//   client.addEventListener('created', (e) => ...);  // { match, seat, secret, friend_secret }
//   client.addEventListener('status', (e) => ...);   // { connected, retryIn }
//   client.addEventListener('seat', (e) => ...);     // the link taken: { match, seat, secret }
//   client.addEventListener('watch', (e) => ...);    // the link's seat was taken: watching
//   client.addEventListener('presence', (e) => ...); // { seat, here, event, name, seen }
//   client.addEventListener('ended', (e) => ...);    // resigned or claimed: { state, result, by }
//   client.addEventListener('rematch', (e) => ...);  // { asked, next }
//   client.addEventListener('waiting' | 'paired' | 'pair_cancelled' | 'matches', ...);
//   client.create('me' | 'friend' | 'random', name);  or  client.join(secret, name);
//   client.take('Q'); client.resign(); client.claim(); client.rematch();
//   client.pair(name); client.cancelPair(); client.list(secrets);

const BASE_DELAY = 250; // ms, the first wait after a lost connection
const MAX_DELAY = 15000;

import { HeldMatches } from './table.js';

export class OnlineClient extends EventTarget {
  // The server's endpoint beside the page that was loaded from it.
  static defaultUrl(location = globalThis.location) {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    return `${scheme}//${location.host}/ws`;
  }

  // Whether the page can hope for a server: served over http(s), not opened from a file.
  static available(location = globalThis.location) {
    return location?.protocol === 'http:' || location?.protocol === 'https:';
  }

  // The secret in a link made by linkFor, or null.
  static secretFromLink(href) {
    const found = /[#&]join=([0-9a-f]{32})(?:&|$)/.exec(new URL(href).hash);
    return found ? found[1] : null;
  }

  // The link that gives `secret`'s seat: the page's address with the secret after '#', so it
  // never reaches a server's log in a request line.
  static linkFor(secret, location = globalThis.location) {
    const url = new URL(location.href);
    url.hash = `join=${secret}`;
    return url.href;
  }

  // The timers wrapped: a browser's setTimeout called as a method of the client throws
  // "Illegal invocation", and the page would never come back after a lost connection.
  constructor({ url, WebSocketClass = globalThis.WebSocket, random = Math.random, setTimer = (f, ms) => setTimeout(f, ms), clearTimer = (t) => clearTimeout(t), held = new HeldMatches() } = {}) {
    super();
    this.held = held; // the seat secrets the friends' links gave this browser
    this.url = url;
    this.WebSocketClass = WebSocketClass;
    this.random = random;
    this.setTimer = setTimer;
    this.clearTimer = clearTimer;
    this.secret = null; // the seat this page holds, to take it again after a lost connection
    this.position = null; // the last whole position, kept up to date with each letter
    this.failures = 0;
    this.socket = null;
    this.timer = null;
    this.closed = false;
    this.queue = []; // messages asked for while not connected, sent on the next connection
    this.connect();
  }

  create(starts, name = '') {
    this.send(name ? { type: 'create', starts, name } : { type: 'create', starts });
  }

  // A seat's secret, or a friend's link: the link's seat goes to the first browser that opens
  // it, under the seat secret sent beside it (kept here before it is sent).
  join(secret, name = '') {
    this.secret = secret;
    this.name = name;
    this.send(this.joinMessage());
  }

  joinMessage() {
    const message = { type: 'join', secret: this.secret, seat_secret: this.held.seatFor(this.secret) };
    if (this.name) message.name = this.name;
    return message;
  }

  resign() { return this.now({ type: 'resign' }); }
  claim() { return this.now({ type: 'claim' }); }
  rematch() { return this.now({ type: 'rematch' }); }
  pair(name = '') { this.send(name ? { type: 'pair', name } : { type: 'pair' }); }
  cancelPair() { return this.now({ type: 'cancel_pair' }); }
  list(secrets) { this.send({ type: 'list', secrets }); }

  // A message that means something only now: never queued for a later connection.
  now(message) {
    if (this.socket?.readyState !== 1) {
      this.emit('error', { code: 'offline', message: 'connessione assente: riprova tra poco' });
      return false;
    }
    this.socket.send(JSON.stringify(message));
    return true;
  }

  take(letter) {
    // Never queued: a letter asked for on a dead connection is lost rather than sent late
    // into a position that may have moved on.
    if (this.socket?.readyState !== 1) {
      this.emit('error', { code: 'offline', message: 'connessione assente: riprova tra poco' });
      return false;
    }
    this.socket.send(JSON.stringify({ type: 'take', letter }));
    return true;
  }

  close() {
    this.closed = true;
    this.clearTimer(this.timer);
    this.socket?.close(1000);
  }

  // The wait before attempt n: doubling from BASE_DELAY up to MAX_DELAY, each a random share
  // of it ("full jitter"), so pages that lost the same server do not all come back at once.
  retryDelay(failures) {
    const ceiling = Math.min(MAX_DELAY, BASE_DELAY * 2 ** Math.min(failures, 16));
    return Math.round(ceiling / 2 + this.random() * (ceiling / 2));
  }

  connect() {
    if (this.closed) return;
    let socket;
    try {
      socket = new this.WebSocketClass(this.url);
    } catch {
      this.retry();
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      this.failures = 0;
      this.emit('status', { connected: true, retryIn: 0 });
      // Coming back: the seat again, and with it the whole position.
      if (this.secret) socket.send(JSON.stringify(this.joinMessage()));
      for (const message of this.queue.splice(0)) socket.send(JSON.stringify(message));
    };
    socket.onmessage = (event) => this.receive(event.data);
    socket.onclose = () => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.retry();
    };
    socket.onerror = () => {};
  }

  retry() {
    if (this.closed) return;
    const delay = this.retryDelay(this.failures);
    this.failures += 1;
    this.emit('status', { connected: false, retryIn: delay });
    this.timer = this.setTimer(() => this.connect(), delay);
  }

  send(message) {
    if (this.socket?.readyState === 1) this.socket.send(JSON.stringify(message));
    else this.queue.push(message);
  }

  receive(data) {
    let message;
    try {
      message = JSON.parse(data);
    } catch {
      return;
    }
    switch (message.type) {
      case 'created':
        this.secret = message.secret;
        this.held.hold({ secret: message.secret, match: message.match, seat: message.seat });
        this.emit('created', message);
        break;
      case 'position':
        this.position = message;
        this.emit('position', message);
        break;
      case 'letter':
        if (!this.position || message.pick !== this.position.letters.length) {
          // A letter missed while away: ask for the whole position instead.
          if (this.secret) this.send(this.joinMessage());
          break;
        }
        this.position = {
          ...this.position,
          letters: this.position.letters + message.letter,
          totals: message.totals,
          next: message.next,
          state: message.state,
          result: message.result,
        };
        this.emit('letter', message);
        break;
      case 'seat':
      case 'paired':
        // The seat's own secret from now on: the link (if any) only shows the match.
        this.secret = message.secret;
        this.held.hold({ secret: message.secret, match: message.match, seat: message.seat });
        this.emit(message.type, message);
        break;
      case 'ended':
        if (this.position && this.position.match === message.match) {
          this.position = { ...this.position, state: message.state, result: message.result, next: null };
        }
        this.emit('ended', message);
        break;
      case 'error':
        this.emit('error', message);
        break;
      case 'watch':
      case 'presence':
      case 'rematch':
      case 'waiting':
      case 'pair_cancelled':
      case 'matches':
        this.emit(message.type, message);
        break;
      default:
        break;
    }
  }

  emit(type, detail) {
    this.dispatchEvent(new CustomEvent(type, { detail }));
  }
}
