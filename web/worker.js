// The computer's side of the page: the game in WebAssembly, on a thread of its own so the page
// never waits. One message at a time; while the person chooses, MAESTRO thinks in short slices
// between messages.
/* global createTravolinde */
importScripts('travolinde.js');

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

function state() {
  return JSON.parse(api.UTF8ToString(api._tv_state()));
}

// The computer's letter, when it is its turn, timed from the question to the answer.
function computerTurn() {
  let current = state();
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
  if (pending.length > 0 || !api._tv_think(SLICE_MS)) {
    thinking = false;
    return;
  }
  setTimeout(thinkSlice, 0);
}

function handle(message) {
  switch (message.type) {
    case 'start': {
      const current = JSON.parse(api.UTF8ToString(
        api._tv_start(message.level, message.opener, message.seed[0] >>> 0, message.seed[1] >>> 0)));
      postMessage({ type: 'state', state: current });
      computerTurn();
      break;
    }
    case 'letter': {
      const refusal = api._tv_person(message.code);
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
  while (api && pending.length > 0) handle(pending.shift());
}

onmessage = (event) => {
  pending.push(event.data);
  drain();
};

createTravolinde().then((module) => {
  api = module;
  postMessage({ type: 'ready' });
  drain();
});
