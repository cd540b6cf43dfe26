// SPDX-License-Identifier: GPL-3.0-or-later
// What a browser keeps of its matches through the server, apart from any screen: the seat
// secret each friend's link gave it (so that opening the link again, or a reload, finds the
// seat and not a watcher's view), and the seats it holds, for the menu's list of matches in
// progress. Kept in localStorage when there is one, else in memory only.
//
//   const held = new HeldMatches();
//   held.seatFor(linkSecret)            // the seat secret to send with a join by that link
//   held.hold({ secret, match, seat })  // a seat this browser holds, until the match ends
//   held.release(secret); held.secrets() // for { type: 'list', secrets }

const KEY = 'travolinde.table';

// 32 lower-case hexadecimal digits from the browser's (or Node's) random source.
export function randomSecret(crypto = globalThis.crypto) {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
}

function memoryStorage() {
  const values = new Map();
  return { getItem: (k) => values.get(k) ?? null, setItem: (k, v) => values.set(k, String(v)) };
}

// The browser's localStorage, whose very getter throws where storage is refused (a sandboxed
// frame, cookies blocked): then memory only.
function browserStorage() {
  try {
    return globalThis.localStorage ?? memoryStorage();
  } catch {
    return memoryStorage();
  }
}

export class HeldMatches {
  constructor(storage = browserStorage()) {
    this.storage = storage;
  }

  read() {
    try {
      const value = JSON.parse(this.storage.getItem(KEY) ?? 'null');
      if (value && typeof value === 'object' && value.links && Array.isArray(value.seats)) return value;
    } catch {
      // A damaged entry is forgotten rather than trusted.
    }
    // What this page wrote last, where the storage kept nothing.
    return this.kept ? structuredClone(this.kept) : { links: {}, seats: [] };
  }

  write(value) {
    this.kept = structuredClone(value);
    try {
      this.storage.setItem(KEY, JSON.stringify(value));
    } catch {
      // Storage full or refused: the matches are still the server's.
    }
  }

  // The seat secret this browser sends with a join by `link`: made once and kept before it is
  // sent, so a lost answer or a reload asks for the same seat again.
  seatFor(link) {
    const value = this.read();
    if (!value.links[link]) {
      value.links[link] = randomSecret();
      this.write(value);
    }
    return value.links[link];
  }

  hold({ secret, match = null, seat = null }) {
    const value = this.read();
    const kept = value.seats.find((s) => s.secret === secret);
    if (kept) Object.assign(kept, { match, seat });
    else value.seats.push({ secret, match, seat });
    this.write(value);
  }

  release(secret) {
    const value = this.read();
    value.seats = value.seats.filter((s) => s.secret !== secret);
    this.write(value);
  }

  secrets() {
    return this.read().seats.map((s) => s.secret);
  }
}
