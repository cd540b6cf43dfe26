// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzles on the page: the puzzle of the day from the menu, the person's costliest letters
// of a finished match from its result, and the ratings on the menu. The board is the page's
// own (main.js draws it from an engine state); this module holds the attempt, asks the worker
// for the puzzle and its perfect line as engine states, and keeps the streak and the ratings.
import * as puzzle from './puzzle.js';
import { newRatings, rate, ratingText } from './rating.js';
import { localDate } from './deal.js';
import * as store from './store.js';

const $ = (id) => document.getElementById(id);
// How long each letter of the perfect line stays before the next is drawn.
const LINE_STEP_MS = 700;

let hooks = null; // { app, render, post, texts, say, shared, renderBoard, renderChoice, toGame }
let view = null; // { kind: 'day'|'own', date, list, index, attempt, shownStep, timer, askedAt }
let levelRatings = null;

const storage = {
  get: (key) => {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  set: (key, value) => {
    try {
      localStorage.setItem(key, value);
    } catch {
      // A private window forgets; the puzzle still plays.
    }
  },
};

function fill(template, ...values) {
  let k = 0;
  return template.replace(/%[dcs]/g, () => String(values[k++]));
}

const words = () => hooks.texts().puzzle;

export function ratings() {
  const kept = store.load('ratings', null);
  return kept && kept.matches && kept.puzzles ? kept : newRatings();
}

export function initPuzzles(given) {
  hooks = given;
  hooks.shared.puzzle = null;
  fetch('level_ratings.json').then((r) => (r.ok ? r.json() : null)).then((data) => {
    levelRatings = data && data.levels ? data.levels : null;
  }, () => {});
  $('puzzle-day').addEventListener('click', () => askDay(localDate()));
  $('own-puzzles').addEventListener('click', askOwn);
  $('puzzle-share').addEventListener('click', share);
  $('puzzle-next').addEventListener('click', next);
}

export const active = () => Boolean(view);
// The puzzles being shown, for whoever reads the page.
export const puzzleList = () => (view ? view.list.map(({ state, states, ...rest }) => rest) : []);

function enter(kind, extra) {
  const { app } = hooks;
  clearTimeout(view && view.timer);
  view = { kind, list: [], index: 0, attempt: null, shownStep: -1, timer: null, note: '', askedAt: performance.now(), ...extra };
  hooks.shared.puzzle = null;
  app.match = { mode: 'puzzle', level: 0, code: null, daily: null, letters: '', result: 'puzzle' };
  app.engine = null;
  app.choice = null;
  app.candidates = [];
  app.message = '';
  app.shown = null;
  app.busy = true;
  app.screen = 'game';
  hooks.render();
  window.scrollTo(0, 0);
}

// The puzzle of a calendar date: the same for everyone that day, whatever their clock's zone.
export function askDay(date) {
  enter('day', { date });
  hooks.post({ type: 'puzzle', day: date });
}

function askOwn() {
  enter('own', {});
  hooks.post({ type: 'own_puzzles', count: 5 });
}

export function receive(message) {
  if (!view) return;
  if (message.type === 'puzzle' && view.kind === 'day' && message.day === view.date) {
    view.list = message.puzzle ? [message.puzzle] : [];
    view.workerMs = message.ms;
  } else if (message.type === 'own_puzzles' && view.kind === 'own') {
    view.list = message.puzzles;
  } else {
    return;
  }
  show(0);
}

function title() {
  const w = words();
  return view.kind === 'day' ? fill(w.dayTitle, view.date) : fill(w.ownTitle, view.index + 1, view.list.length);
}

function moverText(p) {
  const w = words();
  const path = p.state[p.mover].path;
  return fill(w.mover, p.mover === 'player' ? w.player : w.computer, path[path.length - 1].toLowerCase(), p.free);
}

function show(index) {
  const { app } = hooks;
  clearTimeout(view.timer);
  view.index = index;
  const p = view.list[index];
  app.busy = false;
  app.choice = null;
  app.candidates = [];
  app.message = '';
  view.shownStep = -1;
  view.note = '';
  if (!p) {
    view.attempt = null;
    app.engine = null;
    view.note = view.kind === 'day' ? words().none : words().noOwn;
    hooks.render();
    hooks.say(view.note);
    return;
  }
  view.attempt = puzzle.startAttempt(p);
  app.engine = p.state;
  // The day's puzzle once answered stays answered that day: the letter, its cost, the line.
  const kept = store.load('puzzle-answer', null);
  if (view.kind === 'day' && kept && kept.date === view.date && p.losses[kept.letter.charCodeAt(0) - 65] !== null) {
    view.attempt = puzzle.answer(view.attempt, kept.letter);
    app.engine = { ...p.state, next: null };
    view.shownStep = p.states.length - 1;
  }
  hooks.render();
  hooks.say(view.attempt.done ? `${title()}. ${verdict()}` : `${title()}. ${moverText(p)} ${words().prompt}.`);
  // Timed when the board is on the screen: the frame after it was drawn.
  const askedAt = view.askedAt;
  requestAnimationFrame(() => {
    hooks.shared.puzzleTimes = hooks.shared.puzzleTimes || [];
    hooks.shared.puzzleTimes.push({ ms: performance.now() - askedAt, worker: view.workerMs ?? null });
    hooks.shared.puzzle = { puzzle: p, attempt: view.attempt, kind: view.kind, date: view.date || null };
  });
  $('board').focus({ preventScroll: true });
}

// A letter of the person (a key, a click, the confirm button): the attempt takes it once.
export function offer(typed) {
  const { app } = hooks;
  if (!view || !view.attempt || app.busy) return;
  const w = words();
  const after = puzzle.answer(view.attempt, typed);
  if (after.refused) {
    app.message = after.refused === 'done' ? w.answered : after.refused === 'taken' ? hooks.texts().errors.alreadyUsed : hooks.texts().errors.notALetter;
    hooks.render();
    return;
  }
  view.attempt = after;
  app.choice = null;
  app.candidates = [];
  app.message = '';
  const p = after.puzzle;
  // The position stays, answered: no letter is offered any more.
  app.engine = { ...p.state, next: null };
  if (view.kind === 'day') {
    store.save('puzzle-answer', { date: view.date, letter: after.letter });
    const before = puzzle.readStreak(storage);
    puzzle.recordDay(storage, view.date, after.solved);
    // The day's first answer only moves the puzzles' rating.
    if (before.last !== view.date && before.answered !== view.date) ratePuzzle(p, after.solved);
  } else {
    ratePuzzle(p, after.solved);
  }
  hooks.shared.puzzle = { ...hooks.shared.puzzle, attempt: after };
  hooks.render();
  hooks.say(`${verdict()} ${fill(w.best, p.answers.split('').join(', '))}`);
  $('puzzle-verdict').focus({ preventScroll: true });
  view.timer = setTimeout(stepLine, LINE_STEP_MS);
}

// The perfect line drawn a letter at a time, after the answer.
function stepLine() {
  const p = view && view.attempt && view.attempt.puzzle;
  if (!p || view.shownStep + 1 >= p.states.length) return;
  view.shownStep += 1;
  hooks.render();
  view.timer = setTimeout(stepLine, LINE_STEP_MS);
}

function ratePuzzle(p, solved) {
  const next = rate(ratings(), { kind: 'puzzle', rating: p.rating, solved, when: localDate() });
  store.save('ratings', next);
}

// After a finished match: a match against a level (1 to 8) moves the matches' rating, at the
// level's rating from the arena's fit; a match with a friend or on one screen moves nothing.
export function afterMatch(match, current) {
  if (match.mode !== 'computer' || !levelRatings || !current.result) return;
  const score = current.result === 'player' ? 1 : current.result === 'draw' ? 0.5 : 0;
  const next = rate(ratings(), { kind: 'level', level: match.level, score, when: localDate() }, levelRatings);
  store.save('ratings', next);
}

function verdict() {
  const a = view.attempt;
  const w = words();
  return a.solved ? fill(w.solved, a.letter) : fill(w.missed, a.letter, a.loss);
}

// The classes of a board's letter while a puzzle is shown: the best letters once answered,
// and the letter the person took.
export function classesOf(upper) {
  const a = view && view.attempt;
  if (!a || !a.done) return [];
  const classes = [];
  if (a.puzzle.answers.includes(upper)) classes.push('shown-best');
  if (a.letter === upper && !a.solved) classes.push('shown-taken');
  return classes;
}

// The side panel and the board while a puzzle is shown; main.js's renderGame hands over here.
export function render() {
  const { app } = hooks;
  const w = words();
  const a = view.attempt;
  $('status').hidden = true;
  $('result').hidden = true;
  $('puzzle').hidden = false;
  $('deal-code').textContent = '';
  $('level-title').textContent = view.kind === 'day' ? w.day : w.own;
  $('puzzle-title').textContent = title();
  $('message').textContent = app.message;
  const p = a && a.puzzle;
  if (!p) {
    $('choice').hidden = true;
    $('puzzle-turn').textContent = view.note || w.preparing;
    for (const id of ['puzzle-prompt', 'puzzle-verdict', 'puzzle-costs', 'puzzle-line', 'puzzle-share-note']) $(id).textContent = '';
    $('puzzle-share').hidden = true;
    $('puzzle-next').hidden = true;
    return;
  }
  const shown = view.shownStep >= 0 ? p.states[view.shownStep] : app.engine;
  hooks.renderBoard(shown);
  hooks.renderChoice(app.engine);
  $('puzzle-turn').textContent = `${moverText(p)} ${fill(w.totals, p.player_total, p.computer_total)}`;
  $('puzzle-prompt').textContent = a.done ? '' : `${w.prompt}.`;
  $('puzzle-verdict').textContent = a.done ? verdict() : '';
  $('puzzle-costs').textContent = a.done
    ? `${fill(w.best, p.answers.split('').join(', '))} ${fill(w.costs, puzzle.costs(p).map((c) => `${c.letter} ${c.loss}`).join(', '))}`
    : '';
  $('puzzle-line').textContent = a.done && view.shownStep >= 0 ? fill(w.line, p.line.slice(0, view.shownStep + 1).split('').join(', ')) : '';
  $('puzzle-share').hidden = !a.done || view.kind !== 'day';
  $('puzzle-share').textContent = w.share;
  $('puzzle-next').hidden = !a.done || view.kind !== 'own' || view.index + 1 >= view.list.length;
  $('puzzle-next').textContent = w.next;
  $('puzzle-share-note').textContent = view.note;
}

function next() {
  if (view && view.index + 1 < view.list.length) {
    view.askedAt = performance.now();
    show(view.index + 1);
  }
}

// The share text: the day and how it went, never a letter.
export function shareTextNow() {
  if (!view || !view.attempt || !view.attempt.done) return '';
  const w = words();
  return puzzle.shareText(view.attempt, fill(w.shareTitle, view.date), { solved: w.shareSolved, missed: w.shareMissed });
}

async function share() {
  const text = shareTextNow();
  hooks.shared.puzzleShare = text;
  try {
    if (navigator.share) {
      await navigator.share({ title: 'TRAVOLINDE', text });
      return;
    }
  } catch (error) {
    if (error && error.name === 'AbortError') return;
  }
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Not copied: the text is on the screen to copy by hand.
  }
  view.note = fill(words().shared, text);
  hooks.render();
}

// Leaving the puzzle for the menu.
export function leave() {
  if (view) clearTimeout(view.timer);
  view = null;
  $('puzzle').hidden = true;
  $('status').hidden = false;
}

// The menu's words of this module: the button, the streak, the ratings and their history.
export function renderMenu() {
  const w = words();
  $('puzzle-day').textContent = w.day;
  const s = puzzle.readStreak(storage);
  const today = localDate();
  const streak = s.last === today || s.last === puzzle.dayBefore(today) ? s.streak : 0;
  const r = ratings();
  const shown = ratingText;
  $('puzzle-rating').textContent = `${fill(w.streak, streak, s.best)} ${fill(w.rating, shown(r.matches), shown(r.puzzles))}`;
  const recent = (kept) => kept.history.slice(-10).map((h) => Math.round(h.rating)).join(' → ');
  $('puzzle-rating-history').textContent = [r.matches.history.length ? fill(w.history, recent(r.matches)) : '',
    r.puzzles.history.length ? fill(w.puzzleHistory, recent(r.puzzles)) : ''].filter(Boolean).join(' ');
}

// The result's button for the person's costliest letters, once the analysis is in.
export function renderResult(match) {
  const button = $('own-puzzles');
  button.textContent = words().own;
  button.hidden = !(match && match.mode === 'computer' && match.analysis);
}
