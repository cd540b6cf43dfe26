// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's side of the page: the game in WebAssembly, on a thread of its own so the page
// never waits. One message at a time; while the person chooses, MAESTRO thinks in short slices
// between messages. The match lives in the engine's match driver (src/engine/match_driver.h):
// this worker only forwards the page's events to it and posts back the state it answers. It
// holds no rule of the game: no turn order, no replay, no seed.
//
// From the page:
//   {type:'start', level, opener, code, two}    a match on the board of `code` (a number below
//                                                2^32), or of `day` ('YYYY-MM-DD': the board
//                                                of the day) in its place, or of a fresh code
//                                                with neither (state.code says which); opener
//                                                1 the person, 2 the computer, 3 drawn from
//                                                the code's generator; two: two people on
//                                                this screen, no computer
//   {type:'resume', level, opener, code, letters, two}
//                                                the same match brought back with `letters`
//                                                taken in order (a level's own letters asked
//                                                of it again), its code named as start's; a
//                                                page that still sends `seed: [high, low]`
//                                                in place of a code gets the board of that
//                                                seed and `code: null`
//   {type:'start_on', cells, opener, letters}    a match through the server on its deal: 26
//                                                [row, col], opener 1 this page's side, 2 the
//                                                other; every later letter is the server's
//   {type:'letter', letter, from}                a letter ('A'..'Z', lower case for a person
//                                                too); from 'server' for one the server sent
//                                                (the default after start_on), else a person's
//   {type:'code', day:'YYYY-MM-DD'}              the board of the day's code
//   {type:'code', text}                          a code as typed or carried by a link
//   {type:'randomCode'}                          a fresh code
//   {type:'record'}, {type:'analyse'}
//   {type:'puzzle', day:'YYYY-MM-DD'}             the puzzle of that day
//   {type:'own_puzzles', count}                   up to `count` puzzles from the match just
//                                                analysed, its costliest letters of the person
// To the page:
//   {type:'ready'}, {type:'thinking'} (the computer is choosing)
//   {type:'state', state, personLetter?, computerLetter?, ms?, resumed?}
//        after every event taken; `resumed` true/false after a resume or a start_on with
//        letters; computerLetter and ms (its time to choose) after the computer's letter
//   {type:'refused', reason, verdict, letter, state}   an event not taken, the state unchanged
//   {type:'code', code, text, asked}             code null (text null) when there is none
//   {type:'record', line}, {type:'analysis', analysis}, {type:'failed', reason, detail}
//   {type:'puzzle', day, puzzle, ms}, {type:'own_puzzles', puzzles}: each puzzle null for
//        none, else the engine's puzzle line read, with `state` (the position as a state) and
//        `states` (after each letter of the perfect line); the engine's match is then that
//        position's
// The state (MatchDriver::stateJson):
//   begun, level (0 for a match through the server), opener 'player'|'computer', turn (0 the
//   start letters, 1..12, 13 over), player and computer {total, path}, letters: 26 [row, col,
//   1 free | 0 taken] A first, next: null once over, else {side, opening}, result: null while
//   under way, else 'player'|'computer'|'draw', code: the deal's code or null for a deal made
//   elsewhere, codeText: the code as shown, order: every letter taken in order, free: 26
//   entries A first, null for a taken letter, else the metres it would add to the total of
//   the side to move (0 for a start letter), seats: {player, computer} each 'person' |
//   'computer' | 'server', last: null or {side, letter, metres} of the newest letter.
// Verdicts: refused.reason is the number (as the page has read it), refused.verdict its name,
// the code the server gives the same refusal: 0 taken, 1 bad_letter, 2 letter_taken,
// 3 not_your_turn (not that side's turn, or not the sender's side), 4 match_over, 5 no_match,
// 6 no_replay (the letters do not continue the match or break the rules).
/* global createTravolinde */

// A failure is said, never left as a worker that no longer answers: the page hears it as a
// 'failed' message (and on the channel below, which web/infra.js shows without the page's
// own code), then this worker takes no more messages; the page offers to start again.
const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('travolinde') : null;
let failed = null;

function fail(reason, detail) {
  if (failed) return;
  failed = reason;
  const message = { type: 'failed', reason, detail: String(detail || '') };
  postMessage(message);
  if (channel) channel.postMessage(message);
}

// Anything this worker did not catch stops it as surely: said the same way.
self.addEventListener('error', (event) => fail('fault', event.message));
self.addEventListener('unhandledrejection', (event) => fail('fault', event.reason && event.reason.message));

class Failure extends Error {
  constructor(reason) {
    super(reason);
    this.reason = reason;
  }
}

try {
  importScripts('travolinde.js');
} catch (error) {
  fail('wasm', error && error.message);
}

// The longest slice of thinking ahead: a letter of the person waits at most this long.
const SLICE_MS = 100;
// The analysis' time for each position, and for the two before the start letters.
// Past the first position that is not proven in time the weighing stops, so a long budget
// costs its full length once at most.
const ANALYSIS_MS = 2000;
const ANALYSIS_START_MS = 500;

let api = null;
const pending = [];
let thinking = false;
// After start_on the page's letters are the server's, unless a message says otherwise.
let fromServer = false;

function json(pointer) {
  return JSON.parse(api.UTF8ToString(pointer));
}

function state() {
  return json(api._tv_state());
}

// A text for the engine's next call.
function give(text) {
  api.stringToUTF8(String(text), api._tv_text(), api._tv_text_bytes());
}

function randomCode() {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

// The code a start names: its own, the board of the day's, or a fresh one.
function codeOf(message) {
  if (Number.isInteger(message.code) && message.code >= 0) return message.code >>> 0;
  if (typeof message.day === 'string') {
    give(message.day);
    const code = api._tv_day_code();
    if (code >= 0) return code;
  }
  return randomCode();
}

function startOf(message) {
  const two = message.two ? 1 : 0;
  if (Array.isArray(message.seed) && message.code === undefined) {
    const [high, low] = message.seed;
    return json(api._tv_start(message.level, message.opener, high >>> 0, low >>> 0, two));
  }
  return json(api._tv_start_code(message.level, message.opener, codeOf(message) >>> 0, two));
}

// The computer's letter, when the engine says it is the computer's to choose, timed from the
// question to the answer.
function computerTurn(current) {
  if (current.next && current.seats[current.next.side] === 'computer') {
    postMessage({ type: 'thinking' });
    const began = performance.now();
    const letter = api._tv_computer();
    const ms = performance.now() - began;
    if (letter !== 0) {
      current = state();
      postMessage({ type: 'state', state: current, computerLetter: String.fromCharCode(letter), ms });
    }
  }
  startThinking(current);
}

function startThinking(current) {
  if (thinking || !current.next) return;
  thinking = true;
  setTimeout(thinkSlice, 0);
}

function thinkSlice() {
  let more = false;
  try {
    more = !failed && pending.length === 0 && api._tv_think(SLICE_MS) === 1;
  } catch (error) {
    fail(error instanceof Failure ? error.reason : 'fault', error && error.message);
  }
  if (!more) {
    thinking = false;
    return;
  }
  setTimeout(thinkSlice, 0);
}

function resumed(letters) {
  give(letters || '');
  return api._tv_resume() === 0;
}

function answerCode(code, asked) {
  const known = code >= 0;
  postMessage({ type: 'code', code: known ? code : null, text: known ? api.UTF8ToString(api._tv_code_text(code >>> 0)) : null, asked });
}

// A puzzle's position as the engine's states: its deal and letters taken, then each letter
// of the perfect line in turn, every letter judged by the engine.
function puzzleStates(puzzle) {
  puzzle.cells.forEach(([row, col], i) => api._tv_cell(i, row, col));
  if (api.UTF8ToString(api._tv_start_on(puzzle.opener === 'player' ? 1 : 2)) === '' || !resumed(puzzle.letters)) return null;
  const start = state();
  const states = [];
  for (const letter of puzzle.line) {
    const code = letter.charCodeAt(0);
    if (api._tv_person(code) !== 0 && api._tv_server(code) !== 0) break;
    states.push(state());
  }
  return { ...puzzle, state: start, states };
}

function handle(message) {
  switch (message.type) {
    case 'start': {
      fromServer = false;
      const current = startOf(message);
      postMessage({ type: 'state', state: current });
      computerTurn(current);
      break;
    }
    case 'resume': {
      fromServer = false;
      startOf(message);
      const ok = resumed(message.letters);
      const current = state();
      postMessage({ type: 'state', state: current, resumed: ok });
      computerTurn(current);
      break;
    }
    case 'start_on': {
      // The server judged every letter already; one refused here means the deal or the
      // letters came through wrong, and the page is told (resumed: false).
      fromServer = true;
      message.cells.forEach(([row, col], i) => api._tv_cell(i, row, col));
      const ok = api.UTF8ToString(api._tv_start_on(message.opener)) !== '' && resumed(message.letters);
      postMessage({ type: 'state', state: state(), resumed: ok ? (message.letters.length > 0 || undefined) : false });
      break;
    }
    case 'letter': {
      const server = message.from ? message.from === 'server' : fromServer;
      const code = String(message.letter || '').charCodeAt(0) || 0;
      const verdict = server ? api._tv_server(code) : api._tv_person(code);
      const current = state();
      if (verdict !== 0) {
        postMessage({ type: 'refused', reason: verdict, verdict: api.UTF8ToString(api._tv_verdict_name(verdict)), letter: message.letter, state: current });
        startThinking(current);
        break;
      }
      postMessage({ type: 'state', state: current, personLetter: server ? undefined : message.letter });
      computerTurn(current);
      break;
    }
    case 'code':
      give(message.day !== undefined ? message.day : message.text);
      answerCode(message.day !== undefined ? api._tv_day_code() : api._tv_parse_code(), message);
      break;
    case 'randomCode':
      answerCode(randomCode(), message);
      break;
    case 'record':
      postMessage({ type: 'record', line: api.UTF8ToString(api._tv_record()) });
      break;
    case 'analyse':
      postMessage({
        type: 'analysis',
        analysis: JSON.parse(api.UTF8ToString(api._tv_analyse(ANALYSIS_MS, ANALYSIS_START_MS))),
      });
      break;
    case 'puzzle': {
      const began = performance.now();
      const [year, month, day] = String(message.day).split('-').map(Number);
      const line = api.UTF8ToString(api._tv_puzzle_day(year || 0, month || 0, day || 0));
      const puzzle = line ? puzzleStates(JSON.parse(line)) : null;
      postMessage({ type: 'puzzle', day: message.day, puzzle, ms: performance.now() - began });
      break;
    }
    case 'own_puzzles': {
      const list = JSON.parse(api.UTF8ToString(api._tv_own_puzzles(message.count || 5, ANALYSIS_MS)) || '[]');
      postMessage({ type: 'own_puzzles', puzzles: list.map(puzzleStates).filter(Boolean) });
      break;
    }
    default:
      break;
  }
}

function drain() {
  while (api && !failed && pending.length > 0) {
    try {
      handle(pending.shift());
    } catch (error) {
      fail(error instanceof Failure ? error.reason : 'fault', error && error.message);
    }
  }
}

// The module's calls, each checked: the engine catches its own exceptions and says which
// failure it met (1 memory refused below the table's floor, 2 another fault).
function checked(module) {
  const api = {
    UTF8ToString: (pointer) => module.UTF8ToString(pointer),
    stringToUTF8: (text, pointer, bytes) => module.stringToUTF8(text, pointer, bytes),
  };
  for (const name of Object.keys(module)) {
    if (!name.startsWith('_tv_') || name === '_tv_failure') continue;
    api[name] = (...args) => {
      const value = module[name](...args);
      const failure = module._tv_failure();
      if (failure !== 0) throw new Failure(failure === 1 ? 'memory' : 'fault');
      return value;
    };
  }
  return api;
}

onmessage = (event) => {
  pending.push(event.data);
  drain();
};

if (!failed) {
  createTravolinde({ printErr: () => {} }).then((module) => {
    api = checked(module);
    postMessage({ type: 'ready' });
    drain();
  }, (error) => fail('wasm', error && error.message));
}
