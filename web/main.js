// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the menu, the board and the result, drawn by one render from the page's state and
// the last state the worker handed back. Every rule and every choice of the computer is the
// engine's, in the worker; the page only shows, asks and keeps the match in the browser.

import { codeText, dayBefore, localDate, parseCode } from './deal.js';
import * as store from './store.js';
import * as friend from './friend.js';
import * as table from './table_view.js';
import * as puzzles from './puzzle_view.js';

const ROWS = 25;
const COLS = 40;
const SVG = 'http://www.w3.org/2000/svg';
// A finger covers about this many CSS pixels around the point it touches.
const FINGER_PX = 24;
const $ = (id) => document.getElementById(id);
const upperOf = (i) => String.fromCharCode(65 + i);
const indexOf = (upper) => upper.charCodeAt(0) - 65;

// The Italian texts as web/texts.json has them, and the page's texts in its language: the same
// shape, each text through that language's catalogue, the terminal's composed screens from
// texts.<language>.json. A text the catalogue lacks stays Italian, as on the terminal.
let italian = null;
let texts = null;
let wordsDrawn = null; // the texts the page's fixed words were last drawn from
const SOURCE_LANGUAGE = 'it';
let languages = [SOURCE_LANGUAGE];
let withScreens = []; // the languages with a texts.<language>.json
const languageNames = new Map(); // each language by its own name, for the switch
const catalogues = new Map(); // language -> { messages, screens }
let worker = null;
let sentAt = 0;
let lastPointer = 'mouse';
let boardKey = '';
const letterNodes = [];

// The page's state; render() draws all of it.
const app = {
  language: SOURCE_LANGUAGE,
  screen: 'menu',
  settings: { level: 1, opener: 1 },
  match: null, // { mode, level, opener, asked, code, daily, letters, analysis, result, counted }
  engine: null, // the worker's last state
  busy: false, // a letter or a start is with the worker: nothing else is sent until it answers
  analysing: false,
  choice: null, // the letter a tap chose, not taken yet
  candidates: [], // the letters under the last tap, when more than one
  message: '',
  shown: null, // the analysis' row shown on the board
  newest: null, // the letter whose leg is drawn with a short animation
  linkCode: null, // a deal opened by a link, until played
  shareNote: '',
  againAsked: true,
  history: { levels: {}, daily: { last: null, streak: 0, best: 0 } },
};

// What a test or a curious person can read.
const shared = { ready: false, timings: [], record: null, state: null, analysis: null, said: [], app };
window.travolinde = shared;

function fill(template, ...values) {
  let k = 0;
  return template.replace(/%[dcs]/g, () => String(values[k++]));
}

const two = () => app.match && app.match.mode === 'two';
// Two people, on this screen or with a friend through the server: named as people.
const named = () => two() || friend.active();
const labels = () => (friend.active() ? { ...texts.page, ...texts.friend } : texts.page);
const finished = () => Boolean(app.engine && app.engine.result);
const inProgress = () => app.match && !(app.match.result || finished());

function sideName(side) {
  const p = labels();
  if (named()) return side === 'player' ? p.one : p.twoName;
  return side === 'player' ? p.playerName : p.computerName;
}

function say(text) {
  // Emptied first, so that the same sentence twice is said twice.
  const live = $('live');
  live.textContent = '';
  requestAnimationFrame(() => {
    live.textContent = text;
  });
  shared.said.push(text);
}

function totalsSentence(current) {
  const p = labels();
  const one = named() ? p.one : p.playerWord;
  const other = named() ? p.twoName : p.computerWord;
  return [one, current.player.total, other, current.computer.total];
}

// ---------------------------------------------------------------- the worker

function newWorker() {
  if (worker) worker.terminate();
  worker = new Worker('worker.js');
  shared.workerReady = false;
  worker.onmessage = (event) => receive(event.data);
  worker.onerror = (event) => {
    app.message = event.message || '';
    app.busy = false;
    app.analysing = false;
    render();
    markReady();
    window.dispatchEvent(new CustomEvent('travolinde:failure', { detail: { reason: 'worker' } }));
  };
  app.busy = false;
  app.analysing = false;
}

function post(message) {
  worker.postMessage(message);
}

function receive(message) {
  switch (message.type) {
    case 'ready':
      shared.workerReady = true;
      shared.workerReadyAt = performance.now();
      break;
    case 'thinking':
      app.thinking = true;
      render();
      break;
    case 'state':
      if (message.computerLetter) {
        shared.timings.push({ level: message.state.level, page: performance.now() - sentAt, worker: message.ms });
      }
      takeState(message.state, message);
      break;
    case 'refused':
      app.busy = false;
      app.message = message.reason === 1 ? texts.errors.notALetter : message.reason === 2 ? texts.errors.alreadyUsed : '';
      render();
      break;
    case 'record':
      shared.record = message.line;
      saveRecord(message.line);
      break;
    case 'puzzle':
    case 'own_puzzles':
      puzzles.receive(message);
      break;
    case 'analysis':
      app.analysing = false;
      if (app.match) {
        app.match.analysis = message.analysis;
        app.match.worst = worstOf(message.analysis);
        keepMatch();
      }
      shared.analysis = message.analysis;
      render();
      break;
    default:
      break;
  }
}

function takeState(current, message) {
  const before = app.engine;
  const match = app.match;
  if (!match) return;
  if (message.resumed === false) {
    // The saved letters do not play on this deal any more: say so and start afresh.
    store.save('match', null);
    app.match = null;
    app.engine = null;
    app.screen = 'menu';
    app.linkMessage = texts.page.resumeFailed;
    render();
    markReady();
    return;
  }
  app.engine = current;
  shared.state = current;
  // The opener the engine drew, for "the other opens" and for a link to the same match; the
  // code it dealt, for a reload, the same board and a link.
  match.opener = current.opener === 'player' ? 1 : 2;
  if (Number.isInteger(current.code)) match.code = current.code;
  app.thinking = false;
  app.busy = Boolean(current.next && current.next.side === 'computer' && !two());
  const order = current.order;
  const added = order.slice(match.letters.length);
  match.letters = order;
  if (message.resumed) {
    say(fill(texts.page.sayResumed, current.turn, current.next && current.next.side === 'player' && !two() ? texts.page.yourTurn : ''));
  } else if (added.length === 1 && before) {
    const side = current.player.path.endsWith(added) ? 'player' : 'computer';
    const metres = current[side].total - before[side].total;
    const path = current[side].path;
    say(path.length === 1
      ? fill(texts.page.sayStart, sideName(side), added, ...totalsSentence(current))
      : fill(texts.page.sayLetter, sideName(side), added, metres, ...totalsSentence(current)));
    app.newest = added;
  } else if (!before) {
    say(fill(texts.page.sayStartMatch, named() ? labels().two : texts.levels[match.level - 1],
      current.next && current.next.side === 'player' && !two() ? texts.page.yourTurn : ''));
  }
  if (app.choice && current.free[indexOf(app.choice)] === null) app.choice = null;
  const ending = current.result && !match.result;
  if (current.result) match.result = current.result;
  if (ending) countResult(match, current);
  keepMatch();
  if (current.result && !match.analysis && !two() && !app.analysing) {
    app.analysing = true;
    post({ type: 'analyse' });
  }
  render();
  if (message.resumed) markReady();
  if (ending && !message.resumed) {
    // The player's eyes go to the result: the question and the analysis right under it.
    $('result').scrollIntoView({ block: 'start' });
    $('result-text').focus({ preventScroll: true });
  }
}

// ---------------------------------------------------------------- what the browser keeps

function keepMatch() {
  const m = app.match;
  if (!m) return;
  store.save('match', {
    mode: m.mode, level: m.level, opener: m.opener, asked: m.asked, code: m.code, daily: m.daily,
    letters: m.letters, analysis: m.analysis || null, result: m.result || null, counted: Boolean(m.counted),
  });
}

function countResult(match, current) {
  if (match.counted) return;
  match.counted = true;
  const h = app.history;
  if (match.mode !== 'two' && match.mode !== 'friend') {
    const row = h.levels[match.level] || { played: 0, won: 0 };
    row.played += 1;
    if (current.result === 'player') row.won += 1;
    h.levels[match.level] = row;
    if (match.daily && h.daily.last !== match.daily) {
      h.daily.streak = h.daily.last === dayBefore(match.daily) ? h.daily.streak + 1 : 1;
      h.daily.last = match.daily;
      h.daily.best = Math.max(h.daily.best, h.daily.streak);
    }
  }
  store.save('history', h);
  puzzles.afterMatch(match, current);
}

// ---------------------------------------------------------------- starting and leaving

// A match on the board of `code`, of the day `daily`, or, with neither, of a fresh code: the
// engine deals it and names its code in the first state.
function startMatch({ mode = 'computer', code = null, level = app.settings.level, asked = app.settings.opener, daily = null } = {}) {
  if (app.busy || app.analysing || (app.engine && app.engine.level === 8) || level === 8) newWorker();
  app.match = { mode, level: mode === 'two' ? 1 : level, opener: asked, asked, code, daily, letters: '', analysis: null, result: null, counted: false };
  resetBoardState();
  app.screen = 'game';
  app.linkCode = null;
  // The link's code has been played: a reload now brings this match back, not the menu.
  if (location.search) history.replaceState(null, '', location.pathname);
  keepMatch();
  sentAt = performance.now();
  app.busy = true;
  post({ type: 'start', level: app.match.level, opener: asked, ...(code !== null ? { code } : {}), ...(daily ? { day: daily } : {}), two: mode === 'two' });
  render();
  // A new match from the end's buttons: the board, not the old result, in view.
  window.scrollTo(0, 0);
  $('board').focus({ preventScroll: true });
}

// A saved match: its deal again and its letters, to the same position.
function resumeMatch(saved) {
  app.match = { ...saved, worst: saved.analysis ? worstOf(saved.analysis) : null };
  resetBoardState();
  app.screen = 'game';
  app.busy = true;
  post({
    type: 'resume', level: saved.level, opener: saved.opener, code: saved.code,
    letters: saved.letters, two: saved.mode === 'two',
  });
  render();
  $('board').focus({ preventScroll: true });
}

function resetBoardState() {
  app.engine = null;
  shared.state = null;
  shared.analysis = app.match ? app.match.analysis : null;
  shared.record = null;
  app.choice = null;
  app.candidates = [];
  app.message = '';
  app.shown = null;
  app.newest = null;
  app.shareNote = '';
  app.againAsked = true;
}

function toMenu() {
  if (friend.active()) friend.leave();
  puzzles.leave();
  if (app.busy || app.analysing || (app.engine && app.engine.level === 8 && !finished())) newWorker();
  store.save('match', null);
  app.match = null;
  app.engine = null;
  shared.state = null;
  app.screen = 'menu';
  render();
  window.scrollTo(0, 0);
  $('play').focus({ preventScroll: true });
}

// "Menu" (or the key 0): a match in progress is left only when the player says so.
function askToLeave() {
  if (!inProgress()) {
    toMenu();
    return;
  }
  $('leave-dialog').showModal();
  $('leave-no').focus();
}

// ---------------------------------------------------------------- taking a letter

// A letter of the person: a click, a key, the confirm button or a second tap.
function offer(typed) {
  if (puzzles.active()) {
    puzzles.offer(typed);
    return;
  }
  const current = app.engine;
  if (!current || !current.next || current.result || app.busy) return;
  if (!two() && current.next.side !== 'player') return;
  // Watching another's seat, or a match resigned: no letter to give.
  if (table.blocked()) return;
  app.message = '';
  if (!/^[A-Za-z]$/.test(typed)) {
    app.message = texts.errors.notALetter;
    render();
    return;
  }
  const upper = typed.toUpperCase();
  if (current.free[indexOf(upper)] === null) {
    app.message = texts.errors.alreadyUsed;
    render();
    return;
  }
  app.busy = true;
  app.choice = null;
  app.candidates = [];
  if (app.friend) app.friend.error = null;
  sentAt = performance.now();
  if (friend.active()) friend.take(upper);
  else post({ type: 'letter', letter: upper, code: upper.charCodeAt(0) });
  render();
}

// The board's point under an event, in the deal's cells (x the column, y the row), whichever
// way the board is drawn.
function boardPoint(event) {
  const board = $('board');
  const point = board.createSVGPoint();
  point.x = event.clientX;
  point.y = event.clientY;
  const at = point.matrixTransform(board.getScreenCTM().inverse());
  return upright ? { x: at.y, y: ROWS - at.x } : at;
}

function distance2(current, i, at) {
  const [row, col] = current.letters[i];
  return (col + 0.5 - at.x) ** 2 + (row + 0.5 - at.y) ** 2;
}

// A finger nearer one free letter than any other, by at least this share of a cell, means that
// letter; nearer two about equally, it means either, and the page asks which.
const AMBIGUOUS_CELLS = 0.3;

// A mouse takes the letter nearest the click at once, within a cell's reach. A finger chooses
// the free letter nearest it, shown large with its metres; a second tap on it, or the confirm
// button, takes it. Only a tap about as near to two free letters offers both.
function boardClick(event) {
  const current = app.engine;
  if (!current || !current.next || current.result || app.busy) return;
  const type = event.pointerType || lastPointer;
  const at = boardPoint(event);
  if (type !== 'touch' && type !== 'pen') {
    // Taken letters count too: a click on one says it is taken, as a typed one does.
    let nearest = -1;
    let best = 1.2 * 1.2;
    current.letters.forEach((l, i) => {
      const d = distance2(current, i, at);
      if (d < best) {
        best = d;
        nearest = i;
      }
    });
    if (nearest >= 0) offer(upperOf(nearest));
    return;
  }
  const cellsPerPx = 1 / $('board').getScreenCTM().a;
  const reach = Math.max(1.2, FINGER_PX * cellsPerPx);
  const near = current.free.map((m, i) => i).filter((i) => current.free[i] !== null)
    .map((i) => [i, Math.sqrt(distance2(current, i, at))]).filter(([, d]) => d <= reach)
    .sort((a, b) => a[1] - b[1]);
  const under = near.filter(([, d]) => d - near[0][1] < AMBIGUOUS_CELLS).map(([i]) => upperOf(i));
  if (!under.length) return;
  app.message = '';
  if (under.length === 1 && under[0] === app.choice) {
    offer(app.choice);
    return;
  }
  if (under.length === 1) {
    app.choice = under[0];
    app.candidates = [];
  } else {
    app.choice = null;
    app.candidates = under;
  }
  // Nothing scrolls: the board stays where the finger is.
  render();
}

function choose(upper) {
  app.choice = upper;
  app.candidates = [];
  render();
  $('take').focus({ preventScroll: true });
}

// ---------------------------------------------------------------- the board

function svg(name, attributes) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  return node;
}

// Where the screen is taller than wide, the board is drawn turned a quarter clockwise: the
// deal's first column along the top, its first row down the right. A turn keeps every distance.
let upright = false;
const uprightQuery = window.matchMedia('(orientation: portrait)');

// A letter's centre on the drawing.
function centreAt(row, col) {
  return upright ? [ROWS - row - 0.5, col + 0.5] : [col + 0.5, row + 0.5];
}

function centre(current, upper) {
  const [row, col] = current.letters[indexOf(upper)];
  return centreAt(row, col);
}

// A letter's disc reaches at most to where its nearest neighbour's glyph begins, so that no
// ring covers another letter; the chosen one's disc is wider where there is room.
const GLYPH_CELLS = 0.5;
function discRadii(current, i) {
  const [row, col] = current.letters[i];
  let gap = Infinity;
  current.letters.forEach(([r, c], j) => {
    if (j !== i) gap = Math.min(gap, Math.hypot(r - row, c - col));
  });
  const room = gap - GLYPH_CELLS;
  return [Math.max(0.5, Math.min(0.75, room)), Math.max(0.5, Math.min(1.1, room))];
}

// A glyph's size on the drawing: the board's letters are as tall as a cell and more, so a letter
// right above or below another, one cell apart on the screen, is drawn smaller, the two never
// meeting; every other neighbour is a cell or more aside, clear of a glyph's width.
const GLYPH = 1.3;
const GLYPH_NEAR = 0.8;
function glyphSize(current, i) {
  const [x, y] = centre(current, upperOf(i));
  const near = current.letters.some((l, j) => {
    if (j === i) return false;
    const [xj, yj] = centre(current, upperOf(j));
    return Math.abs(xj - x) < 0.5 && Math.abs(yj - y) < 1.5;
  });
  return near ? GLYPH_NEAR : GLYPH;
}

// The board of a deal: the frame, the paths' lines, every letter's disc, then every letter's
// glyph in a named button on top: a disc or a ring is never drawn over a glyph.
function drawBoard(current) {
  const board = $('board');
  board.replaceChildren();
  const [width, height] = upright ? [ROWS, COLS] : [COLS, ROWS];
  // The margin holds the outer letters' discs and no more: the board as wide as the screen.
  board.setAttribute('viewBox', `-0.3 -0.3 ${width + 0.6} ${height + 0.6}`);
  board.dataset.upright = String(upright);
  board.append(svg('rect', { x: -0.25, y: -0.25, width: width + 0.5, height: height + 0.5, class: 'frame' }));
  for (const side of ['player', 'computer']) board.append(svg('polyline', { class: `path ${side}`, id: `${side}-line` }));
  board.append(svg('line', { id: 'newest-leg', class: 'newest' }));
  board.append(svg('line', { id: 'shown-leg', class: 'shown' }));
  const discs = svg('g', { class: 'discs', 'aria-hidden': 'true' });
  board.append(discs);
  letterNodes.length = 0;
  current.letters.forEach(([row, col], i) => {
    const upper = upperOf(i);
    const [x, y] = centreAt(row, col);
    const [r, wide] = discRadii(current, i);
    const disc = svg('circle', { cx: x, cy: y, r, class: 'disc' });
    disc.dataset.r = String(r);
    disc.dataset.wide = String(wide);
    disc.dataset.letter = upper;
    discs.append(disc);
    const g = svg('g', { class: 'letter', role: 'button', tabindex: 0 });
    g.dataset.letter = upper;
    // The whole disc answers a pointer, though drawn below: an unpainted twin on top.
    g.append(svg('circle', { cx: x, cy: y, r, class: 'hit' }));
    g.append(svg('text', { x, y, style: `font-size: ${glyphSize(current, i)}px` }));
    g.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        event.stopPropagation();
        offer(upper);
      }
    });
    g.addEventListener('focus', () => disc.classList.add('focused'));
    g.addEventListener('blur', () => disc.classList.remove('focused'));
    board.append(g);
    letterNodes.push([g, disc]);
  });
}

function renderBoard(current) {
  const key = `${upright}:${JSON.stringify(current.letters.map(([r, c]) => [r, c]))}`;
  if (key !== boardKey) {
    drawBoard(current);
    boardKey = key;
  }
  const owner = (upper) => (current.player.path.includes(upper) ? 'player' : current.computer.path.includes(upper) ? 'computer' : null);
  const p = labels();
  const names = named() ? [p.one.toLowerCase(), p.twoName.toLowerCase()] : [p.playerWord, p.computerWord];
  letterNodes.forEach(([g, disc], i) => {
    const upper = upperOf(i);
    const [row, col] = current.letters[i];
    const free = current.free[i] !== null;
    const side = owner(upper);
    const path = side ? current[side].path : '';
    const classes = [];
    if (!free) classes.push('taken');
    if (side) classes.push(side);
    if (side && path[0] === upper) classes.push('first');
    if (side && path[path.length - 1] === upper) classes.push('last');
    if (app.choice === upper) classes.push('chosen');
    if (app.candidates.includes(upper)) classes.push('candidate');
    if (app.shown && app.shown.letter === upper) classes.push('shown-taken');
    if (app.shown && app.shown.best === upper) classes.push('shown-best');
    if (app.match && app.match.worst === upper) classes.push('worst-letter');
    classes.push(...puzzles.classesOf(upper));
    g.setAttribute('class', ['letter', ...classes].join(' '));
    const focused = disc.classList.contains('focused');
    disc.setAttribute('class', ['disc', ...classes, ...(focused ? ['focused'] : [])].join(' '));
    disc.setAttribute('r', app.choice === upper ? disc.dataset.wide : disc.dataset.r);
    g.querySelector('text').textContent = free ? upper : upper.toLowerCase();
    let label = free ? fill(p.letterFree, upper, row + 1, col + 1)
      : fill(p.letterTaken, upper.toLowerCase(), side === 'player' ? names[0] : names[1], row + 1, col + 1);
    if (side && path[0] === upper) label += p.letterFirst;
    if (side && path.length > 1 && path[path.length - 1] === upper) label += p.letterLast;
    g.setAttribute('aria-label', label);
    if (free) g.removeAttribute('aria-disabled');
    else g.setAttribute('aria-disabled', 'true');
  });
  for (const side of ['player', 'computer']) {
    const path = [...current[side].path];
    // The newest leg is drawn on its own, growing; the path's line stops before it.
    const drawn = app.newest && path[path.length - 1] === app.newest && path.length > 1 ? path.slice(0, -1) : path;
    $(`${side}-line`).setAttribute('points', drawn.map((l) => centre(current, l).join(',')).join(' '));
  }
  const newest = $('newest-leg');
  const owner2 = app.newest && owner(app.newest);
  const newestPath = owner2 ? current[owner2].path : '';
  if (owner2 && newestPath.length > 1) {
    const [x1, y1] = centre(current, newestPath[newestPath.length - 2]);
    const [x2, y2] = centre(current, app.newest);
    const length = Math.hypot(x2 - x1, y2 - y1);
    if (newest.dataset.leg !== app.newest) {
      newest.dataset.leg = app.newest;
      for (const [k, v] of Object.entries({ x1, y1, x2, y2 })) newest.setAttribute(k, v);
      newest.setAttribute('class', `newest ${owner2}`);
      newest.style.setProperty('--length', String(length));
      // Restarts the drawing animation for the new leg.
      newest.getBoundingClientRect();
      newest.classList.add('grow');
    }
    newest.removeAttribute('visibility');
  } else {
    newest.setAttribute('visibility', 'hidden');
    delete newest.dataset.leg;
  }
  const shownLeg = $('shown-leg');
  if (app.shown && app.shown.best && app.shown.best !== app.shown.letter) {
    const [x1, y1] = centre(current, app.shown.letter);
    const [x2, y2] = centre(current, app.shown.best);
    for (const [k, v] of Object.entries({ x1, y1, x2, y2 })) shownLeg.setAttribute(k, v);
    shownLeg.removeAttribute('visibility');
  } else {
    shownLeg.setAttribute('visibility', 'hidden');
  }
}

// ---------------------------------------------------------------- render

function render() {
  upright = uprightQuery.matches;
  if (wordsDrawn !== texts) renderWords();
  document.body.dataset.screen = app.screen;
  document.body.toggleAttribute('data-shown', Boolean(app.shown));
  $('menu').hidden = app.screen !== 'menu';
  $('game').hidden = app.screen !== 'game';
  if (app.screen === 'menu') renderMenu();
  else renderGame();
  renderFriend();
  table.render();
}

function renderMenu() {
  const p = texts.page;
  $('level-title').textContent = '';
  for (const input of document.querySelectorAll('input[name=level]')) input.checked = Number(input.value) === app.settings.level;
  for (const input of document.querySelectorAll('input[name=opener]')) input.checked = Number(input.value) === app.settings.opener;
  const note = $('link-note');
  const noteText = app.linkMessage || (app.linkCode !== null ? fill(p.linkLevel, codeText(app.linkCode), texts.levels[app.settings.level - 1]) : '');
  note.hidden = !noteText;
  note.textContent = noteText;
  $('history-title').textContent = p.history;
  const body = $('history-body');
  const rows = Object.entries(app.history.levels).filter(([, r]) => r.played > 0).sort(([a], [b]) => a - b);
  const parts = [];
  if (rows.length) {
    const table = document.createElement('table');
    const head = table.createTHead().insertRow();
    for (const name of p.historyColumns) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = name;
      head.append(th);
    }
    const tbody = table.createTBody();
    for (const [level, r] of rows) {
      const tr = tbody.insertRow();
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = texts.levels[level - 1];
      tr.append(th);
      tr.insertCell().textContent = String(r.played);
      tr.insertCell().textContent = String(r.won);
    }
    parts.push(table);
  } else {
    parts.push(paragraph(p.noHistory));
  }
  const d = app.history.daily;
  const today = localDate();
  const streak = d.last === today || d.last === dayBefore(today) ? d.streak : 0;
  parts.push(paragraph(fill(p.streak, streak, d.best)));
  body.replaceChildren(...parts);
  puzzles.renderMenu();
}

function renderGame() {
  const current = app.engine;
  const match = app.match;
  const s = texts.screen;
  const p = labels();
  if (!match) return;
  if (puzzles.active()) {
    puzzles.render();
    return;
  }
  $('deal-code').textContent = !match.daily && match.code === null ? '' : match.daily ? fill(p.dailyCode, match.daily) : fill(p.code, current && current.codeText ? current.codeText : codeText(match.code));
  $('message').textContent = messageText();
  if (!current) {
    $('prompt').textContent = texts.thinking;
    $('choice').hidden = true;
    $('result').hidden = true;
    return;
  }
  renderBoard(current);
  $('level-title').textContent = named() ? p.two : fill(texts.page.levelTitle, texts.levels[current.level - 1]);
  const firstName = current.opener === 'player' ? (named() ? p.oneFirst : s.playerFirst) : (named() ? p.twoFirst : s.computerFirst);
  // The turn while the match goes on; at its end the result says the rest.
  $('turn').textContent = current.next ? `${s.turn}${current.turn}${firstName}` : '';
  $('turn').hidden = !current.next;
  $('player-total').textContent = `${named() ? p.oneTotal : s.playerTotal}${current.player.total}${s.metres}`;
  $('computer-total').textContent = `${named() ? p.twoTotal : s.computerTotal}${current.computer.total}${s.metres}`;
  $('player-path-name').textContent = named() ? p.onePath : s.playerPath;
  $('computer-path-name').textContent = named() ? p.twoPath : s.computerPath;
  $('player-path').textContent = [...current.player.path].map((l) => l.toLowerCase()).join(' ');
  $('computer-path').textContent = [...current.computer.path].map((l) => l.toLowerCase()).join(' ');
  const prompt = $('prompt');
  prompt.classList.remove('thinking');
  if (!current.next) {
    prompt.textContent = '';
  } else if (current.next.side === 'computer' && friend.active()) {
    prompt.textContent = p.theirTurn;
  } else if (current.next.side === 'computer' && !two()) {
    prompt.textContent = texts.thinking;
    prompt.classList.add('thinking');
  } else {
    const who = two() ? (current.next.side === 'player' ? p.oneTurn : p.twoTurn) : '';
    prompt.textContent = who + (current.next.opening ? texts.page.tapStart : texts.page.tap);
  }
  renderChoice(current);
  renderResult(current);
}

// The line under the board: the page's own message, or the server's error in the page's
// language, chosen by its code.
function messageText() {
  if (app.message) return app.message;
  const code = app.friend && app.friend.error;
  if (!code) return '';
  const errors = texts.friend.errors;
  return errors[code] || errors.other;
}

// The parts of the page that playing a friend adds, from the connection's state.
function renderFriend() {
  const f = app.friend;
  const p = texts.friend;
  const button = $('friend');
  button.textContent = p.play;
  button.disabled = f.available === false || f.checking;
  button.setAttribute('aria-expanded', String(f.choosing));
  const note = $('friend-note');
  note.textContent = f.available === false ? p.unavailable : '';
  note.hidden = f.available !== false;
  const starts = $('friend-starts');
  const opening = starts.hidden && f.choosing && f.available !== false;
  starts.hidden = !(f.choosing && f.available !== false);
  // What the button opened comes into view, below the fold or not.
  if (opening && app.screen === 'menu') starts.scrollIntoView({ block: 'nearest' });
  const on = friend.active();
  const current = app.engine;
  // The link stays offered until the friend has taken a letter.
  const waiting = on && f.link && current && !current.computer.path;
  $('friend-box').hidden = !waiting;
  if (waiting) {
    $('friend-link').value = f.link;
    $('friend-send').textContent = navigator.share ? p.share : p.copy;
    $('friend-box-text').textContent = p.sendLink;
    $('friend-box-note').textContent = f.note;
  }
  const status = $('friend-status');
  status.hidden = !on || f.connected;
  status.textContent = on && !f.connected ? p.reconnecting : '';
  for (const id of ['rematch', 'same-board', 'same-board-other', 'share']) $(id).hidden = on;
}

function renderChoice(current) {
  const p = texts.page;
  const open = !current.result && current.next && (two() || puzzles.active() || current.next.side === 'player') && (app.choice || app.candidates.length > 0);
  $('choice').hidden = !open;
  if (!open) return;
  $('choice-among').textContent = app.candidates.length ? p.chooseAmong : '';
  $('choice-among').hidden = !app.candidates.length;
  $('candidates').replaceChildren(...app.candidates.map((upper) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'big candidate';
    button.textContent = upper;
    button.setAttribute('aria-label', fill(p.chooseLabel, upper));
    button.addEventListener('click', () => choose(upper));
    return button;
  }));
  const chosen = app.choice;
  $('chosen-box').hidden = !chosen;
  $('take').hidden = !chosen;
  if (chosen) {
    const [row, col] = current.letters[indexOf(chosen)];
    // The leg's metres as the engine counts them; a start letter opens the path and costs none.
    $('chosen-letter').textContent = chosen;
    $('chosen-text').textContent = current.next.opening
      ? fill(p.chosenStart, chosen, row + 1, col + 1)
      : fill(p.chosen, chosen, row + 1, col + 1, current.free[indexOf(chosen)]);
    $('take').textContent = fill(p.take, chosen);
    $('take').setAttribute('aria-label', fill(p.takeLabel, chosen));
  }
  $('cancel').textContent = p.cancel;
}

function renderResult(current) {
  const p = labels();
  const r = texts.result;
  const match = app.match;
  $('result').hidden = !current.result;
  $('leave').hidden = false;
  if (!current.result) return;
  let verdict;
  if (named()) verdict = current.result === 'draw' ? p.twoDraw : current.result === 'player' ? p.oneWins : p.twoWins;
  else verdict = r[current.result === 'draw' ? 'draw' : current.result];
  $('result-text').textContent = `${r.end} ${verdict}`;
  $('again-question').hidden = !app.againAsked;
  $('again-buttons').hidden = !app.againAsked;
  $('rematch').textContent = p.rematch;
  $('same-board').textContent = p.sameBoard;
  $('same-board-other').textContent = p.sameBoardOther;
  $('share').textContent = p.share;
  $('download').hidden = two();
  puzzles.renderResult(match);
  $('share-note').textContent = app.shareNote;
  const section = $('analysis');
  if (two()) {
    section.replaceChildren();
  } else if (!match.analysis) {
    section.replaceChildren(paragraph(texts.analysis.wait));
  } else if (section.dataset.for !== `${match.code}:${match.letters}`) {
    section.dataset.for = `${match.code}:${match.letters}`;
    section.replaceChildren(...analysisNodes(match.analysis));
  }
  $('shown-text').textContent = app.shown ? fill(p.shownRow, app.shown.turn, app.shown.letter, app.shown.best, app.shown.loss) : '';
}

function paragraph(text) {
  const node = document.createElement('p');
  node.textContent = text;
  return node;
}

// The person's letter that lost most metres against perfect play, if any lost some.
function worstOf(analysis) {
  let worst = null;
  for (const move of analysis.moves) {
    if (move.side === 'player' && move.proven && move.loss > 0 && (!worst || move.loss > worst.loss)) worst = move;
  }
  return worst ? worst.letter : null;
}

// The analysis: the letter that cost most first, then the table, each rated row a button that
// shows its letter and the best one on the board.
function analysisNodes(analysis) {
  const a = texts.analysis;
  const p = texts.page;
  const table = document.createElement('table');
  const caption = document.createElement('caption');
  caption.textContent = a.title;
  table.append(caption);
  const head = table.createTHead().insertRow();
  for (const name of a.columns) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    head.append(th);
  }
  const body = table.createTBody();
  let rated = 0;
  let letters = 0;
  let lost = 0;
  let worst = null;
  for (const move of analysis.moves) {
    if (move.side !== 'player') continue;
    letters += 1;
    const row = body.insertRow();
    const turnCell = row.insertCell();
    if (move.proven) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'row-button';
      button.textContent = String(move.turn);
      button.setAttribute('aria-label', fill(p.showRow, move.turn));
      button.addEventListener('click', () => {
        app.shown = move;
        render();
        $('board-wrap').scrollIntoView({ block: 'nearest' });
      });
      turnCell.append(button);
    } else {
      turnCell.textContent = String(move.turn);
    }
    const cells = move.proven ? [move.letter, move.best, move.loss] : [move.letter, '-', a.unrated];
    for (const value of cells) row.insertCell().textContent = String(value);
    if (!move.proven) continue;
    rated += 1;
    lost += move.loss;
    if (move.loss > 0 && (!worst || move.loss > worst.loss)) worst = move;
  }
  const lines = [`${a.rated}${rated}${a.of}${letters}${rated === letters - 1 ? a.restOne : rated < letters ? a.rest : ''}`,
    `${rated > 0 ? `${a.lost}${lost}` : a.noneRated}${fill(a.unratedCount, letters - rated)}`];
  if (analysis.firstProven >= 0) {
    const from = analysis.moves[analysis.firstProven];
    lines.push(fill(a.perfect, from.turn, from.letter, from.side === 'player' ? a.player : a.computer));
    const margin = analysis.perfectMargin;
    const metres = Math.abs(margin);
    lines.push(`${margin === 0 ? a.wouldDraw : fill(a.wouldWin, margin < 0 ? a.playerSide : a.computerSide, metres, metres === 1 ? a.metre : a.metres)}.`);
  }
  const first = paragraph(worst ? fill(p.worst, worst.letter, worst.turn, worst.loss, worst.best) : p.noWorst);
  first.className = 'worst-line';
  return [first, table, ...lines.map(paragraph)];
}

function saveRecord(line) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([`${line}\n`], { type: 'application/x-ndjson' }));
  link.download = 'travolinde-record.jsonl';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---------------------------------------------------------------- sharing

// The board by its code as the page reads it back (base 36), the level and who opened: the
// link opens the same match to play.
function shareLink(match) {
  const url = new URL(location.href);
  const level = match.mode === 'two' ? '' : `&livello=${match.level}`;
  url.search = `?tavola=${codeText(match.code)}${level}&inizia=${match.opener}`;
  url.hash = '';
  return url.href;
}

// The board and the result, never the letters.
async function share() {
  const p = texts.page;
  const match = app.match;
  const current = app.engine;
  if (!match || !current) return;
  const [mine, theirs] = [current.player.total, current.computer.total];
  let result;
  if (two()) result = fill(p.shareTwo, mine, theirs);
  else if (current.result === 'draw') result = fill(p.shareDraw, mine);
  else result = fill(current.result === 'player' ? p.shareWon : p.shareLost, mine, theirs);
  const board = match.daily ? fill(p.dailyCode, match.daily) : fill(p.code, codeText(match.code));
  const text = fill(p.shareText, board, two() ? p.two : texts.levels[match.level - 1], result);
  const url = shareLink(match);
  shared.lastShare = { text, url };
  try {
    if (navigator.share) {
      await navigator.share({ title: 'TRAVOLINDE', text, url });
      return;
    }
  } catch (error) {
    if (error && error.name === 'AbortError') return;
  }
  try {
    await navigator.clipboard.writeText(`${text} ${url}`);
    app.shareNote = p.shared;
  } catch {
    app.shareNote = fill(p.shareFailed, url);
  }
  render();
}

// ---------------------------------------------------------------- the menu and the keys

// The menu's choices, once; their words are drawn by renderWords.
function buildMenu() {
  const levels = $('levels');
  texts.levels.forEach((name, i) => {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'level';
    input.value = String(i + 1);
    label.append(input, document.createElement('span'));
    levels.append(label);
  });
  for (let i = 0; i < 3; i += 1) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'opener';
    input.value = String(i + 1);
    label.append(input, document.createElement('span'));
    $('openers').append(label);
  }
  $('setup').addEventListener('change', () => {
    const form = new FormData($('setup'));
    app.settings = { level: Number(form.get('level')) || 1, opener: Number(form.get('opener')) || 1 };
    store.save('settings', app.settings);
  });
}

// The page's fixed words, in its language: drawn again whenever the language changes.
function renderWords() {
  wordsDrawn = texts;
  const p = texts.page;
  const f = texts.friend;
  document.documentElement.lang = app.language;
  $('menu-title').textContent = texts.menu[0];
  // The terminal's menu lines less their keys ("b> "): a button says what it does.
  const unkeyed = (line) => line.replace(/^\S+> /, '');
  $('show-help').textContent = unkeyed(texts.menu[1]);
  $('show-information').textContent = unkeyed(texts.menu[2]);
  $('levels').querySelector('legend').textContent = texts.menu[3];
  $('levels').querySelectorAll('label span').forEach((span, i) => {
    span.textContent = texts.levels[i];
  });
  const lines = texts.whoStarts.split('\n').map((line) => line.trim());
  $('openers').querySelector('legend').textContent = lines.find((l) => l.endsWith('?'));
  const openers = lines.filter((line) => /^[1-3]> /.test(line));
  $('openers').querySelectorAll('label span').forEach((span, i) => {
    span.textContent = unkeyed(openers[i]);
  });
  $('play').textContent = p.play;
  $('daily').textContent = p.daily;
  $('two').textContent = p.two;
  $('friend-legend').textContent = f.starts;
  $('friend-me').textContent = f.me;
  $('friend-them').textContent = f.them;
  $('friend-random').textContent = f.random;
  // The help: the page's own paragraphs, then the game's, their justified lines joined again,
  // less the title and those that speak of the terminal.
  const blocks = [];
  for (const page of texts.help) {
    for (const block of page.split('\n\n')) {
      const text = block.split('\n').map((line) => line.trim()).join(' ').replace(/ {2,}/g, ' ').trim();
      if (text) blocks.push(text);
    }
  }
  const title = blocks.shift();
  $('help-title').textContent = title;
  $('help-text').replaceChildren(...p.help.map(paragraph),
    ...blocks.filter((text) => !p.skipHelp.some((start) => text.startsWith(start))).map(paragraph));
  $('information-title').textContent = unkeyed(texts.menu[2]);
  $('information-text').textContent = texts.information.replace(/^\n+/, '').replace(/\s+$/, '');
  $('information-page').textContent = p.information;
  $('leave-question').textContent = p.leaveQuestion;
  // The buttons say what they do; the keys of the terminal (S, N) still answer.
  $('leave-yes').textContent = p.yes;
  $('leave-no').textContent = p.no;
  $('again-question').textContent = texts.result.again;
  $('again-yes').textContent = p.againYes;
  $('again-no').textContent = p.againNo;
  $('cancel').textContent = p.cancel;
  $('download').textContent = p.download;
  $('leave').textContent = p.menu;
  $('game').setAttribute('aria-label', p.gameLabel);
  $('analysis').setAttribute('aria-label', p.analysisLabel);
  delete $('analysis').dataset.for;
  $('board').setAttribute('aria-label', p.boardLabel);
  // The switch names the next language in that language.
  const next = nextLanguage();
  const name = next === SOURCE_LANGUAGE ? italian.page.language : languageNames.get(next);
  for (const button of document.querySelectorAll('.language')) {
    button.hidden = !name;
    button.textContent = name || '';
    button.lang = next;
  }
}

// Help and information open at their top.
function openDialog(id) {
  const dialog = $(id);
  dialog.showModal();
  dialog.scrollTop = 0;
  dialog.querySelector('h2').focus();
}

function onKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const key = event.key;
  const yes = key.toLowerCase() === texts.page.yesKey;
  const no = key.toLowerCase() === texts.page.noKey;
  if ($('leave-dialog').open) {
    if (yes) $('leave-yes').click();
    else if (no) $('leave-no').click();
    else return;
    event.preventDefault();
    return;
  }
  if (document.querySelector('dialog[open]')) return;
  const target = event.target;
  // A name being typed: its letters are the field's, not the menu's keys.
  if (target instanceof HTMLInputElement && target.type === 'text' && !target.readOnly) return;
  if (app.screen === 'menu') {
    if (/^[1-8]$/.test(key)) {
      const input = document.querySelector(`input[name=level][value="${key}"]`);
      input.checked = true;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      input.focus();
    } else if (key === 'b' || key === 'B') openDialog('help-dialog');
    else if (key === 'c' || key === 'C') openDialog('information-dialog');
    else if (key === 'Enter' && !(target instanceof HTMLButtonElement)) $('play').click();
    else return;
    event.preventDefault();
    return;
  }
  if (key.length !== 1) {
    if (key === 'Escape' && (app.choice || app.candidates.length)) {
      app.choice = null;
      app.candidates = [];
      render();
    }
    return;
  }
  if (key === '0') {
    event.preventDefault();
    askToLeave();
    return;
  }
  if (finished()) {
    if (yes) $('again-yes').click();
    else if (no) $('again-no').click();
    else return;
    event.preventDefault();
    return;
  }
  // A letter goes to the game wherever the focus is; the space bar stays with the button or
  // the board's letter it presses.
  const presses = target instanceof HTMLButtonElement || (target.classList && target.classList.contains('letter'));
  if (key === ' ' && presses) return;
  event.preventDefault();
  offer(key);
}

function wire() {
  const board = $('board');
  board.addEventListener('pointerdown', (event) => {
    lastPointer = event.pointerType;
  });
  board.addEventListener('click', boardClick);
  $('setup').addEventListener('submit', (event) => {
    event.preventDefault();
    startMatch({ code: app.linkCode });
  });
  $('daily').addEventListener('click', () => {
    const date = localDate();
    startMatch({ daily: date });
  });
  $('two').addEventListener('click', () => startMatch({ mode: 'two', asked: 1 }));
  $('friend').addEventListener('click', friend.choose);
  $('friend-me').addEventListener('click', () => friend.create('me'));
  $('friend-them').addEventListener('click', () => friend.create('friend'));
  $('friend-random').addEventListener('click', () => friend.create('random'));
  $('friend-send').addEventListener('click', friend.send);
  $('show-help').addEventListener('click', () => openDialog('help-dialog'));
  $('show-information').addEventListener('click', () => openDialog('information-dialog'));
  for (const button of document.querySelectorAll('.language')) button.addEventListener('click', switchLanguage);
  $('leave').addEventListener('click', askToLeave);
  $('leave-yes').addEventListener('click', () => {
    $('leave-dialog').close();
    toMenu();
  });
  $('leave-no').addEventListener('click', () => {
    $('leave-dialog').close();
    $('board').focus({ preventScroll: true });
  });
  $('take').addEventListener('click', () => {
    if (app.choice) offer(app.choice);
  });
  $('cancel').addEventListener('click', () => {
    app.choice = null;
    app.candidates = [];
    render();
  });
  $('again-yes').addEventListener('click', toMenu);
  $('again-no').addEventListener('click', () => {
    app.againAsked = false;
    render();
  });
  const again = (changes) => () => {
    const m = app.match;
    startMatch({ mode: m.mode, level: m.level, asked: m.asked, ...changes(m) });
  };
  $('rematch').addEventListener('click', again(() => ({})));
  $('same-board').addEventListener('click', again((m) => ({ code: m.code, daily: m.daily, asked: m.opener })));
  $('same-board-other').addEventListener('click', again((m) => ({ code: m.code, daily: m.daily, asked: 3 - m.opener })));
  $('share').addEventListener('click', share);
  $('download').addEventListener('click', () => post({ type: 'record' }));
  document.addEventListener('keydown', onKey);
  // The newest leg's drawing ends; the line is then part of its path.
  board.addEventListener('animationend', () => {
    app.newest = null;
    $('newest-leg').classList.remove('grow');
    if (app.engine) renderBoard(app.engine);
  });
}

async function fetchJson(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  return response.json();
}

// Every text of `value` through the messages, the same shape back.
function translated(value, messages) {
  if (typeof value === 'string') return typeof messages[value] === 'string' ? messages[value] : value;
  if (Array.isArray(value)) return value.map((item) => translated(item, messages));
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, translated(item, messages)]));
  }
  return value;
}

// A language's catalogue and its screens, fetched once. Without its screens' file the
// terminal's screens stay Italian; without its catalogue the language is not offered.
async function loadCatalogue(language) {
  if (language === SOURCE_LANGUAGE || catalogues.has(language)) return true;
  try {
    const [catalogue, screens] = await Promise.all([fetchJson(`i18n/${language}.json`),
      withScreens.includes(language) ? fetchJson(`texts.${language}.json`) : {}]);
    catalogues.set(language, { messages: catalogue.messages || {}, screens });
    return true;
  } catch {
    languages = languages.filter((l) => l !== language);
    return false;
  }
}

function textsIn(language) {
  const catalogue = catalogues.get(language);
  if (language === SOURCE_LANGUAGE || !catalogue) return italian;
  return { ...translated(italian, catalogue.messages), ...catalogue.screens };
}

// The person's choice, kept in the browser; else the first of the browser's languages that
// has a catalogue, by its primary subtag; else Italian.
function chosenLanguage() {
  const kept = store.load('language', null);
  if (kept && languages.includes(kept.code)) return kept.code;
  const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  for (const tag of wanted) {
    const primary = String(tag).toLowerCase().split('-')[0];
    if (languages.includes(primary)) return primary;
  }
  return SOURCE_LANGUAGE;
}

function nextLanguage() {
  return languages[(languages.indexOf(app.language) + 1) % languages.length];
}

async function useLanguage(language) {
  if (!(await loadCatalogue(language))) language = SOURCE_LANGUAGE;
  app.language = language;
  texts = textsIn(language);
  shared.texts = texts;
  shared.language = language;
}

// The switch: the next language at once, and remembered.
async function switchLanguage() {
  await useLanguage(nextLanguage());
  store.save('language', { code: app.language });
  render();
}

async function main() {
  // The list of languages is asked for beside the texts, not after them.
  const listing = fetchJson('i18n/languages.json').catch(() => null);
  try {
    italian = await fetchJson('texts.json');
  } catch (error) {
    window.dispatchEvent(new CustomEvent('travolinde:failure', { detail: { reason: 'texts' } }));
    throw error;
  }
  const listed = await listing;
  if (listed && Array.isArray(listed.languages)) {
    for (const entry of listed.languages) if (entry && entry.code && entry.code !== SOURCE_LANGUAGE) languageNames.set(entry.code, entry.name);
    languages = [SOURCE_LANGUAGE, ...languageNames.keys()];
    withScreens = listed.screens || [];
  }
  await useLanguage(chosenLanguage());
  const settings = store.load('settings', null);
  if (settings && settings.level >= 1 && settings.level <= 8 && settings.opener >= 1 && settings.opener <= 3) app.settings = settings;
  const history = store.load('history', null);
  if (history && history.levels && history.daily) app.history = history;
  buildMenu();
  wire();
  newWorker();
  friend.initFriend({
    app, render, post, texts: () => texts, attach: table.attach, name: table.name,
    toGame: (match) => {
      app.match = match;
      resetBoardState();
      app.screen = 'game';
      $('board').focus({ preventScroll: true });
    },
    toMenu: (note) => {
      toMenu();
      app.linkMessage = note;
      render();
    },
  });
  puzzles.initPuzzles({ app, render, post, texts: () => texts, say, shared, renderBoard, renderChoice });
  table.initTable({
    app, render, texts: () => texts, toMenu, pair: friend.pair,
    // A link pasted into the open page; a seat from the menu's list, with its link to send.
    resumeLink: (href) => {
      friend.resume(href);
      render();
    },
    resumeSeat: (secret, link) => {
      friend.resumeSeat(secret, link);
      render();
    },
  });
  const params = new URLSearchParams(location.search);
  const code = parseCode(params.get('tavola'));
  const saved = store.load('match', null);
  if (friend.resume(location.href)) {
    render();
  } else if (code !== null) {
    app.linkCode = code;
    // The level and the opener it was shared with, chosen in the menu for this visit only.
    const level = Number(params.get('livello'));
    const opener = Number(params.get('inizia'));
    if (level >= 1 && level <= 8) app.settings.level = level;
    if (opener === 1 || opener === 2) app.settings.opener = opener;
    render();
  } else if (saved && typeof saved.code === 'number' && typeof saved.letters === 'string') {
    // Ready once the worker has replayed the letters and the match is drawn (takeState).
    resumeMatch(saved);
    return;
  } else {
    render();
  }
  markReady();
}

// The page says it is ready once it shows what it will show: the menu, a shared board, or a
// saved match replayed to its position, never the moment before. Tests, and anything else that
// reads the page, wait for this.
function markReady() {
  if (shared.ready) return;
  shared.ready = true;
  shared.readyAt = performance.now();
  document.body.dataset.ready = 'true';
}

main();
