// SPDX-License-Identifier: GPL-3.0-or-later
// The table's manners around a match between two people through the server: the other side's
// presence, the names and each seat's colour, the seat taken by another browser (watching),
// leaving said (kept for later or resigned), the claim of a win after a long absence, the
// rematch, "Gioca con chiunque" and the menu's list of the matches this browser holds.
// What the table shows is worked out by tableView() from the state kept here (app.table) and
// the connection's last position, apart from any element; render() writes it into the page.

import { OnlineClient } from './online.js';
import { HeldMatches } from './table.js';

const NAME = 'travolinde.name';
const LINKS = 'travolinde.links'; // the friend's link of each match this browser created
const NAME_LENGTH = 20;
const LIST_WAIT = 10000; // ms: the menu's list is given up when no server answers by then

let host = null; // what main.js lends: app, render, texts, toMenu, pair, resumeLink, resumeSeat
let client = null; // the match's connection, made by friend.js
let lister = null; // a connection of its own for the menu's list
let listTimer = null;
let lastScreen = null;

const $ = (id) => document.getElementById(id);
const fill = (template, ...values) => {
  let k = 0;
  return template.replace(/%[dcs]/g, () => String(values[k++]));
};
const otherSeat = (seat) => (seat === 'player' ? 'computer' : 'player');

// A name as the server takes it: no control characters, at most 20 characters.
export function cleanName(text) {
  const kept = String(text || '')
    .replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g, '')
    // A half of a surrogate pair alone is no character the server takes.
    .replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '')
    .trim();
  return [...kept].slice(0, NAME_LENGTH).join('');
}

function storedName() {
  try {
    return cleanName(localStorage.getItem(NAME));
  } catch {
    return '';
  }
}

function keepName(name) {
  try {
    localStorage.setItem(NAME, name);
  } catch {
    // A browser that keeps nothing sends the name while the page is open.
  }
}

function links() {
  try {
    const value = JSON.parse(localStorage.getItem(LINKS));
    return value && typeof value === 'object' ? value : {};
  } catch {
    return {};
  }
}

function keepLink(secret, link) {
  const value = links();
  if (link) value[secret] = link;
  else delete value[secret];
  try {
    localStorage.setItem(LINKS, JSON.stringify(value));
  } catch {
    // Without storage the link is offered only while the page stays open.
  }
}

export function freshTable(name = '') {
  return {
    name, match: null, seat: null, watching: false, colours: null, names: {}, claimAfter: null,
    presence: {}, joined: false, state: 'open', result: null, by: null, asked: [],
    waiting: false, queued: false, pairError: null, list: null, listing: false,
  };
}

// What the table shows, from its state (`t`), the connection's position (`position`, for
// whose turn it is), the page's texts (`x`, texts.table) and the time now in seconds.
export function tableView(t, position, x, now) {
  const mine = t.seat;
  const view = { sides: [], presence: '', end: '', claim: false, rematch: false, rematchNote: '', over: false, watching: t.watching, hideLink: false };
  if (!t.match) return view;
  // The side the page draws as its own (the engine's "player"): the page's seat, or for a
  // watcher the seat that does not open, as the page replays it.
  const drawn = mine || (position && position.opener ? otherSeat(position.opener) : 'computer');
  const seats = [drawn, otherSeat(drawn)];
  view.swapped = Boolean(t.colours && t.colours[drawn] === 1);
  view.sides = seats.map((seat, k) => {
    const name = t.names[seat] || '';
    let label;
    if (seat === mine) label = name ? fill(x.youNamed, name) : x.you;
    else label = name || (mine ? x.friend : x.side[k]);
    return { seat, drawn: k === 0 ? 'player' : 'computer', label };
  });
  const theirs = mine ? otherSeat(mine) : null;
  const them = theirs ? t.names[theirs] || x.friend : '';
  const p = theirs ? t.presence[theirs] : null;
  view.over = t.state !== 'open' || Boolean(position && position.state !== 'open');
  if (t.watching) view.presence = x.watching;
  else if (p) {
    if (p.event === 'joined') view.presence = fill(x.joined, them);
    else if (!p.here) view.presence = t.joined ? fill(x.left, them) : fill(x.notYet, them);
    else if (p.event === 'back') view.presence = fill(x.back, them);
    else view.presence = fill(x.here, them);
  }
  // Once the other side's page has been there, the link has done its work.
  view.hideLink = t.joined;
  if (t.state === 'resigned' || t.state === 'claimed') {
    const won = t.result === mine;
    if (!mine) view.end = fill(t.state === 'resigned' ? x.resignedBy : x.claimedBy, t.names[t.by] || x.side[t.by === drawn ? 0 : 1]);
    else if (t.state === 'resigned') view.end = won ? fill(x.theyResigned, them) : x.youResigned;
    else view.end = won ? x.youClaimed : fill(x.theyClaimed, them);
  }
  if (mine && view.over) {
    view.rematch = !t.asked.includes(mine);
    if (t.asked.includes(mine)) view.rematchNote = fill(x.rematchAsked, them);
    else if (theirs && t.asked.includes(theirs)) view.rematchNote = fill(x.rematchOffered, them);
  }
  // The win may be claimed when the other side is to move and has been away long enough.
  if (mine && !view.over && p && !p.here && p.seen && position && position.next === theirs && t.claimAfter !== null) {
    view.claim = now - p.seen >= t.claimAfter;
  }
  return view;
}

// Whether the person's letter may go: not while watching, nor after a resignation.
export function blocked() {
  const t = host && host.app.table;
  return Boolean(t && t.match && host.app.match && host.app.match.mode === 'friend' && (t.watching || t.state !== 'open'));
}

export const name = () => (host ? host.app.table.name : '');

// A new connection of friend.js: the table listens to it.
export function attach(connection) {
  client = connection;
  const t = () => host.app.table;
  const on = (type, handle) => connection.addEventListener(type, ({ detail }) => {
    if (client !== connection) return;
    handle(detail);
    host.render();
  });
  on('created', (created) => keepLink(created.secret, OnlineClient.linkFor(created.friend_secret)));
  on('watch', () => {
    t().watching = true;
  });
  on('position', (position) => {
    const table = t();
    if (table.match !== position.match) {
      Object.assign(table, freshTable(table.name), { list: table.list });
    }
    Object.assign(table, {
      match: position.match, seat: position.seat, watching: Boolean(position.watching), colours: position.colours || null,
      names: position.names || {}, claimAfter: typeof position.claim_after === 'number' ? position.claim_after : null,
      state: position.state, result: position.result, waiting: false,
    });
    if (position.state === 'over' || position.state === 'abandoned') connection.held.release(connection.secret);
  });
  on('presence', (presence) => {
    const table = t();
    table.presence[presence.seat] = presence;
    if (presence.name) table.names[presence.seat] = presence.name;
    // A seat never there is told away since the match began: only its arrival counts.
    if (presence.event !== 'now' || presence.here) table.joined = true;
  });
  on('ended', (ended) => {
    Object.assign(t(), { state: ended.state, result: ended.result, by: ended.by });
    connection.held.release(connection.secret);
  });
  on('letter', (letter) => {
    if (letter.state && letter.state !== 'open') {
      t().state = letter.state;
      connection.held.release(connection.secret);
    }
  });
  on('rematch', (rematch) => {
    t().asked = rematch.asked || [];
    // The same secret leads to the new match: kept until it ends.
    if (rematch.next) connection.held.hold({ secret: connection.secret, match: rematch.next, seat: t().seat });
  });
  // The server's word that the page is in its queue (`waiting` is the page's own ask).
  on('waiting', () => {
    Object.assign(t(), { waiting: true, queued: true });
  });
  // A pairing refused (the store down, too many messages): the wait is over, and said.
  on('error', (error) => {
    if (t().waiting && !(host.app.match && host.app.match.mode === 'friend') && error.code !== 'already_waiting') {
      Object.assign(t(), { waiting: false, queued: false, pairError: error.code || 'other' });
    }
  });
  on('pair_cancelled', () => {
    Object.assign(t(), { waiting: false, queued: false });
  });
  on('paired', () => {
    Object.assign(t(), { waiting: false, queued: false });
  });
}

export function initTable(lent) {
  host = lent;
  host.app.table = freshTable(storedName());
  $('table-name').value = host.app.table.name;
  $('table-name').maxLength = NAME_LENGTH;
  $('table-name').addEventListener('input', () => {
    const cleaned = cleanName($('table-name').value);
    host.app.table.name = cleaned;
    keepName(cleaned);
  });
  // A friend's link pasted into a page already open: the same document, a new hash.
  window.addEventListener('hashchange', () => {
    if (OnlineClient.secretFromLink(location.href)) {
      host.app.table.list = null;
      host.resumeLink(location.href);
    }
  });
  $('anyone').addEventListener('click', () => {
    host.app.table.waiting = true;
    host.app.table.pairError = null;
    host.pair(host.app.table.name);
    host.render();
  });
  $('anyone-cancel').addEventListener('click', () => {
    // Offline, the ask has not gone yet: it is taken back from the connection's queue, so that
    // the connection's return does not pair a page that no longer waits.
    if (client && !client.cancelPair()) client.queue = client.queue.filter((m) => m.type !== 'pair');
    Object.assign(host.app.table, { waiting: false, queued: false });
    host.render();
  });
  $('table-rematch').addEventListener('click', () => client && client.rematch());
  $('table-claim').addEventListener('click', () => client && client.claim());
  $('leave-resign').addEventListener('click', () => {
    $('leave-dialog').close();
    // Offline the resignation cannot go: the page stays, the error said under the board.
    if (client && client.resign()) host.toMenu();
  });
}

// The menu's list: the seats this browser holds, asked of the server on a connection of its
// own, closed once answered. No request at all when the browser holds none.
function askList() {
  const secrets = new HeldMatches().secrets();
  const t = host.app.table;
  if (!secrets.length || !OnlineClient.available() || lister) return;
  t.listing = true;
  lister = new OnlineClient({ url: OnlineClient.defaultUrl() });
  const done = () => {
    clearTimeout(listTimer);
    if (lister) lister.close();
    lister = null;
    t.listing = false;
  };
  lister.addEventListener('matches', ({ detail }) => {
    const held = lister.held;
    t.list = [];
    for (const m of detail.matches) {
      if (m.match === null || m.seat === null || m.state !== 'open') {
        held.release(m.secret);
        keepLink(m.secret, null);
      } else t.list.push(m);
    }
    done();
    host.render();
  });
  lister.list(secrets.slice(0, 32));
  listTimer = setTimeout(() => {
    done();
    host.render();
  }, LIST_WAIT);
}

function resume(secret) {
  host.app.table.list = null;
  host.resumeSeat(secret, links()[secret] || null);
}

function renderList(x) {
  const t = host.app.table;
  const items = (t.list || []).map((m) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'held';
    button.dataset.match = String(m.match);
    const them = (m.names && m.names[otherSeat(m.seat)]) || x.friend;
    const turn = m.your_turn ? x.yourTurn : fill(x.theirTurn, them);
    button.textContent = fill(x.heldMatch, them, m.letters, turn);
    button.addEventListener('click', () => resume(m.secret));
    return button;
  });
  $('table-list').hidden = items.length === 0;
  $('table-list-title').textContent = x.held;
  $('table-list-items').replaceChildren(...items);
}

export function render() {
  const app = host.app;
  const t = app.table;
  const x = host.texts().table;
  const f = app.friend;
  if (app.screen === 'menu' && lastScreen !== 'menu') askList();
  // Another match begun while waiting to be paired: the wait is given up.
  if (t.waiting && app.screen === 'game' && !(app.match && app.match.mode === 'friend')) {
    if (client) client.cancelPair();
    t.waiting = false;
  }
  lastScreen = app.screen;
  // The menu's parts.
  $('table-name-label').textContent = x.name;
  $('anyone').textContent = x.anyone;
  $('anyone').disabled = f.available === false || t.waiting;
  if (f.available === false) t.waiting = false;
  $('anyone-wait').hidden = !t.waiting;
  $('anyone-wait-text').textContent = x.waiting;
  $('anyone-cancel').textContent = x.cancel;
  const errors = host.texts().friend.errors;
  $('anyone-error').textContent = t.pairError ? errors[t.pairError] || errors.other : '';
  $('anyone-error').hidden = !t.pairError || app.screen !== 'menu';
  renderList(x);
  // The match's parts.
  const on = app.match && app.match.mode === 'friend';
  const position = client && client.position;
  const view = on ? tableView(t, position, x, Date.now() / 1000) : tableView(freshTable(), null, x, 0);
  document.body.classList.toggle('colours-swapped', Boolean(on && view.swapped));
  $('table').hidden = !on || !t.match;
  $('table-sides').replaceChildren(...view.sides.map((side) => {
    const span = document.createElement('span');
    span.className = `side ${side.drawn}`;
    span.dataset.seat = side.seat;
    span.textContent = side.label;
    return span;
  }));
  $('table-presence').textContent = view.presence;
  $('table-presence').hidden = !view.presence;
  $('table-end').textContent = view.end;
  $('table-end').hidden = !view.end;
  $('table-rematch').textContent = x.rematch;
  $('table-rematch').hidden = !view.rematch;
  $('table-rematch-note').textContent = view.rematchNote;
  $('table-rematch-note').hidden = !view.rematchNote;
  $('table-claim').textContent = x.claim;
  $('table-claim').hidden = !view.claim;
  if (on && view.hideLink) $('friend-box').hidden = true;
  if (on && (view.watching || view.end)) $('prompt').textContent = '';
  // Ended before its last letter: no turn to tell.
  if (on && view.end) $('turn').hidden = true;
  // The other side by its name, where it gave one, in place of "your friend".
  const theirName = on && t.seat && t.names[otherSeat(t.seat)];
  const current = app.engine;
  if (theirName && current) {
    $('computer-total').textContent = `${fill(x.theirTotal, theirName)}${current.computer.total}${host.texts().screen.metres}`;
    $('computer-path-name').textContent = fill(x.theirPath, theirName);
    if ($('prompt').textContent === host.texts().friend.theirTurn) $('prompt').textContent = fill(x.theirTurnNamed, theirName);
  }
  // Leaving a match in progress with a person: kept for later, or resigned.
  const asking = on && !view.over && !view.watching;
  const p = host.texts().page;
  $('leave-question').textContent = asking ? x.leaveQuestion : p.leaveQuestion;
  $('leave-yes').textContent = asking ? x.keep : p.yes;
  $('leave-no').textContent = asking ? x.stay : p.no;
  $('leave-resign').textContent = x.resign;
  $('leave-resign').hidden = !asking;
}
