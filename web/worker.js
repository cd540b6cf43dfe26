// SPDX-License-Identifier: GPL-3.0-or-later
// The computer's side of the page: the game in WebAssembly, on a thread of its own so the page
// never waits. One message at a time; while the person chooses, MAESTRO thinks in short slices
// between messages.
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
// Two people on one screen: the computer never chooses, both sides' letters come from the page.
let twoPeople = false;

function state() {
  return JSON.parse(api.UTF8ToString(api._tv_state()));
}

// The computer's letter, when it is its turn, timed from the question to the answer.
function computerTurn() {
  let current = state();
  if (twoPeople) return;
  while (current.next && current.next.side === 'computer') {
    postMessage({ type: 'thinking' });
    const began = performance.now();
    const letter = api._tv_computer();
    const ms = performance.now() - began;
    if (letter === 0) break;
    current = state();
    postMessage({ type: 'state', state: current, computerLetter: String.fromCharCode(letter), ms });
  }
  startThinking(current);
}

function startThinking(current) {
  if (thinking || !current.begun || current.level !== 8 || !current.next) return;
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

function handle(message) {
  switch (message.type) {
    case 'start': {
      twoPeople = Boolean(message.two);
      const current = JSON.parse(api.UTF8ToString(
        api._tv_start(message.level, message.opener, message.seed[0] >>> 0, message.seed[1] >>> 0)));
      postMessage({ type: 'state', state: current });
      computerTurn();
      break;
    }
    case 'resume': {
      // A match brought back: dealt again from its seed, then its letters in order. A level's
      // letters are asked of it again (the same draws give the same letters); MAESTRO's,
      // from a search on a clock, and the second person's are played as given.
      twoPeople = Boolean(message.two);
      api._tv_start(message.level, message.opener, message.seed[0] >>> 0, message.seed[1] >>> 0);
      let ok = true;
      for (const letter of message.letters) {
        const next = state().next;
        if (!next) { ok = false; break; }
        const code = letter.charCodeAt(0);
        if (next.side === 'player' || twoPeople || message.level === 8) {
          if ((next.side === 'player' ? api._tv_person(code) : api._tv_replay(code)) !== 0) { ok = false; break; }
        } else if (api._tv_computer() !== code) {
          ok = false;
          break;
        }
      }
      postMessage({ type: 'state', state: state(), resumed: ok });
      computerTurn();
      break;
    }
    case 'start_on': {
      // A match between two people through the server: its deal as the server sent it, then
      // its letters as taken. The server judged each already; a letter refused here means the
      // deal or the letters came through wrong, and the page is told (resumed: false).
      twoPeople = true;
      message.cells.forEach(([row, col], i) => api._tv_cell(i, row, col));
      const begun = api.UTF8ToString(api._tv_start_on(message.opener));
      let ok = begun !== '';
      for (const letter of ok ? message.letters : '') {
        if (api._tv_replay(letter.charCodeAt(0)) !== 0) { ok = false; break; }
      }
      postMessage({ type: 'state', state: state(), resumed: ok ? (message.letters.length > 0 || undefined) : false });
      break;
    }
    case 'letter': {
      const refusal = twoPeople ? api._tv_replay(message.code) : api._tv_person(message.code);
      if (refusal !== 0) {
        postMessage({ type: 'refused', reason: refusal, letter: message.letter });
        startThinking(state());
        break;
      }
      postMessage({ type: 'state', state: state(), personLetter: message.letter });
      computerTurn();
      break;
    }
    case 'record':
      postMessage({ type: 'record', line: api.UTF8ToString(api._tv_record()) });
      break;
    case 'analyse':
      postMessage({
        type: 'analysis',
        analysis: JSON.parse(api.UTF8ToString(api._tv_analyse(ANALYSIS_MS, ANALYSIS_START_MS))),
      });
      break;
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
  const api = { UTF8ToString: (pointer) => module.UTF8ToString(pointer) };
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
