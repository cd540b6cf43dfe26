// SPDX-License-Identifier: GPL-3.0-or-later
// "Gioca con un amico": a match between two people through travolinde-server. The server
// deals, judges and keeps every letter; this page gives its person's letters to the server
// and hands every letter the server confirms to the worker, so that the board, the totals,
// the result, the record and the analysis are the engine's, drawn by the page's one render
// from the connection's state kept here (app.friend); this module writes into no element. This page's person is always the engine's "player"
// side here, whichever seat the server gave: the analysis weighs their letters.

import { OnlineClient } from './online.js';

const KEPT = 'travolinde.friend'; // the seat's secret and the friend's link, to come back

let host = null; // what main.js lends: app, render, post, texts, toGame, toMenu
let client = null;
let given = 0; // letters handed to the worker for the current position

function kept() {
  try {
    const value = JSON.parse(localStorage.getItem(KEPT));
    return value && typeof value.secret === 'string' ? value : null;
  } catch {
    return null;
  }
}

function keep(value) {
  try {
    if (value) localStorage.setItem(KEPT, JSON.stringify(value));
    else localStorage.removeItem(KEPT);
  } catch {
    // A browser that keeps nothing still plays; a reload then loses the seat.
  }
}

export function initFriend(lent) {
  host = lent;
  host.app.friend = { error: null, available: OnlineClient.available() ? null : false, checking: false, choosing: false, connected: false, everConnected: false, link: null, note: '', seat: null };
}

const name = () => (host.name ? host.name() : '');

export const active = () => Boolean(host && host.app.match && host.app.match.mode === 'friend');

// A link's seat or a kept one: the match it holds comes back. True when there was one.
export function resume(href) {
  const secret = OnlineClient.secretFromLink(href);
  const saved = kept();
  if (secret) {
    // The friend's own link opened: their seat, kept for a reload; the secret leaves the
    // address bar so that it is not bookmarked or shared by mistake.
    keep({ secret, link: null });
    history.replaceState(null, '', location.pathname + location.search);
    connect().join(secret, name());
    return true;
  }
  if (!saved) return false;
  host.app.friend.link = saved.link || null;
  connect().join(saved.secret, name());
  return true;
}

// A seat this browser holds, from the menu's list: its match again, and the friend's link
// still to send when the creator kept it.
export function resumeSeat(secret, link = null) {
  keep({ secret, link });
  host.app.friend.link = link;
  connect().join(secret, name());
}

// The choice asked for. Whether a server answers beside the page is known only then, from
// the WebSocket itself: a page from a plain static host makes no request of a server that is
// not there (a refused one would be an error in its console) until a person asks to play one.
export function choose() {
  const f = host.app.friend;
  if (f.available === false || f.checking) return;
  if (f.available === null) {
    f.checking = true;
    connect();
  } else {
    f.choosing = !f.choosing;
  }
  host.render();
}

export function create(starts) {
  const f = host.app.friend;
  f.choosing = false;
  f.link = null;
  (client || connect()).create(starts, name());
  host.render();
}

// "Gioca con chiunque": this page waits to be paired; a match of its own follows.
export function pair(asName) {
  const f = host.app.friend;
  f.choosing = false;
  f.link = null;
  (client || connect()).pair(asName);
}

// The person's letter, to the server; the board moves when the server has kept it.
export function take(upper) {
  if (!client || !client.take(upper)) host.app.busy = false;
}

export function leave() {
  if (client) client.close();
  client = null;
  keep(null);
  const f = host.app.friend;
  f.link = null;
  f.seat = null;
  f.note = '';
}

export async function send() {
  const f = host.app.friend;
  const p = host.texts().friend;
  if (!f.link) return;
  try {
    if (navigator.share) {
      await navigator.share({ title: 'TRAVOLINDE', text: p.shareText, url: f.link });
      return;
    }
  } catch (error) {
    if (error && error.name === 'AbortError') return;
  }
  try {
    await navigator.clipboard.writeText(f.link);
    f.note = p.copied;
  } catch {
    f.note = p.copyYourself;
  }
  host.render();
}

function connect() {
  if (client) client.close();
  given = 0;
  const f = host.app.friend;
  f.connected = false;
  f.everConnected = false;
  client = new OnlineClient({ url: OnlineClient.defaultUrl() });
  if (host.attach) host.attach(client);
  // A pairing's seat kept for a reload, as a created one is.
  client.addEventListener('paired', ({ detail }) => keep({ secret: detail.secret, link: null }));
  client.addEventListener('status', ({ detail }) => {
    f.connected = detail.connected;
    if (detail.connected) {
      f.everConnected = true;
      f.available = true;
      if (f.checking) f.choosing = true;
      f.checking = false;
    } else if (!f.everConnected && !client.secret) {
      // Never reached, and no seat to come back to: no server here.
      f.available = false;
      f.checking = false;
      client.close();
      client = null;
    }
    host.render();
  });
  client.addEventListener('created', ({ detail }) => {
    f.link = OnlineClient.linkFor(detail.friend_secret);
    keep({ secret: detail.secret, link: f.link });
  });
  client.addEventListener('position', ({ detail }) => begin(detail));
  client.addEventListener('letter', ({ detail }) => letter(detail));
  client.addEventListener('error', ({ detail }) => {
    const app = host.app;
    if (detail.code === 'unknown_match' && !app.engine) {
      // A link or a kept seat of no match (closed long ago): back to the menu, said.
      leave();
      host.toMenu(host.texts().friend.gone);
      return;
    }
    // Said in the page's language by the page's render, from the error's code.
    app.friend.error = detail.code || 'other';
    if (app.engine && app.engine.next && app.engine.next.side === 'player') app.busy = false;
    host.render();
  });
  return client;
}

// The whole position: the deal and every letter again through the worker.
function begin(position) {
  const app = host.app;
  const f = app.friend;
  f.seat = position.seat;
  const mine = position.seat;
  if (!active() || app.match.online !== position.match) {
    host.toGame({
      mode: 'friend', level: 0, opener: position.opener === mine ? 1 : 2, asked: 0, code: null, daily: null,
      letters: '', analysis: null, result: null, counted: false, online: position.match,
    });
  }
  app.message = position.state === 'abandoned' ? host.texts().friend.abandoned : '';
  given = position.letters.length;
  app.busy = true;
  host.post({ type: 'start_on', cells: position.cells, opener: position.opener === mine ? 1 : 2, letters: position.letters });
  host.render();
}

// One letter kept by the server, either person's: replayed on the page's engine.
function letter(detail) {
  if (detail.pick !== given) {
    begin(client.position);
    return;
  }
  given += 1;
  host.app.busy = true;
  host.post({ type: 'letter', letter: detail.letter, code: detail.letter.charCodeAt(0) });
}
