// The page: the menu, the board and the result, drawn from the state the worker hands back.
// Every rule and every choice of the computer is the engine's, in the worker; the page only
// shows and asks.

const ROWS = 25;
const COLS = 40;
const SVG = 'http://www.w3.org/2000/svg';
const $ = (id) => document.getElementById(id);

let texts = null;
let worker = null;
let state = null; // the last state the worker sent
let busy = false; // a letter is with the worker: nothing else is sent until it answers
let sentAt = 0;
let analysing = false;
let settings = { level: 1, opener: 1 };
const letterNodes = [];

// What a test or a curious person can read: the computer's reply times and the last record.
const shared = { ready: false, timings: [], record: null, state: null, analysis: null };
window.travolinde = shared;

function fill(template, ...values) {
  let k = 0;
  return template.replace(/%[dcs]/g, () => String(values[k++]));
}

function newWorker() {
  if (worker) worker.terminate();
  worker = new Worker('worker.js');
  shared.workerReady = false;
  worker.onmessage = (event) => receive(event.data);
  worker.onerror = (event) => {
    $('message').textContent = event.message;
  };
  busy = false;
  analysing = false;
}

function receive(message) {
  switch (message.type) {
    case 'ready':
      shared.workerReady = true;
      shared.workerReadyAt = performance.now();
      break;
    case 'thinking':
      $('prompt').textContent = texts.thinking;
      $('prompt').classList.add('thinking');
      break;
    case 'state':
      if (message.computerLetter) {
        shared.timings.push({ level: message.state.level, page: performance.now() - sentAt, worker: message.ms });
      }
      show(message.state);
      break;
    case 'refused':
      busy = false;
      if (message.reason === 1) $('message').textContent = texts.errors.notALetter;
      else if (message.reason === 2) $('message').textContent = texts.errors.alreadyUsed;
      showPrompt();
      break;
    case 'record':
      shared.record = message.line;
      saveRecord(message.line);
      break;
    case 'analysis':
      analysing = false;
      shared.analysis = message.analysis;
      showAnalysis(message.analysis);
      break;
    default:
      break;
  }
}

// The board for a new deal: the frame, the paths and one named button per letter.
function drawBoard(current) {
  const board = $('board');
  board.replaceChildren();
  const frame = document.createElementNS(SVG, 'rect');
  frame.setAttribute('x', '-0.5');
  frame.setAttribute('y', '-0.5');
  frame.setAttribute('width', String(COLS + 1));
  frame.setAttribute('height', String(ROWS + 1));
  frame.setAttribute('fill', 'none');
  frame.setAttribute('stroke', '#1b1b1b');
  frame.setAttribute('stroke-width', '0.15');
  board.append(frame);
  for (const side of ['player', 'computer']) {
    const line = document.createElementNS(SVG, 'polyline');
    line.setAttribute('class', `path ${side}`);
    line.id = `${side}-line`;
    board.append(line);
  }
  letterNodes.length = 0;
  current.letters.forEach(([row, col], i) => {
    const upper = String.fromCharCode(65 + i);
    const g = document.createElementNS(SVG, 'g');
    g.setAttribute('class', 'letter');
    g.setAttribute('role', 'button');
    g.setAttribute('tabindex', '0');
    g.dataset.letter = upper;
    const hit = document.createElementNS(SVG, 'circle');
    hit.setAttribute('cx', String(col + 0.5));
    hit.setAttribute('cy', String(row + 0.5));
    hit.setAttribute('r', '0.7');
    const text = document.createElementNS(SVG, 'text');
    text.setAttribute('x', String(col + 0.5));
    text.setAttribute('y', String(row + 0.5));
    g.append(hit, text);
    g.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        event.stopPropagation();
        offer(upper);
      }
    });
    board.append(g);
    letterNodes.push(g);
  });
}

// A click or a tap on the board takes the letter nearest to it, within a cell's reach: on a
// phone a cell is a few pixels wide.
function boardClick(event) {
  if (!state) return;
  const board = $('board');
  const point = board.createSVGPoint();
  point.x = event.clientX;
  point.y = event.clientY;
  const at = point.matrixTransform(board.getScreenCTM().inverse());
  let nearest = -1;
  let best = 1.2 * 1.2;
  state.letters.forEach(([row, col], i) => {
    const d = (col + 0.5 - at.x) ** 2 + (row + 0.5 - at.y) ** 2;
    if (d < best) {
      best = d;
      nearest = i;
    }
  });
  if (nearest >= 0) offer(String.fromCharCode(65 + nearest));
}

function owner(current, upper) {
  if (current.player.path.includes(upper)) return 'player';
  if (current.computer.path.includes(upper)) return 'computer';
  return null;
}

function centre(current, upper) {
  const [row, col] = current.letters[upper.charCodeAt(0) - 65];
  return `${col + 0.5},${row + 0.5}`;
}

function show(current) {
  const fresh = !state || state.letters.some(([r, c], i) => r !== current.letters[i][0] || c !== current.letters[i][1]);
  state = current;
  shared.state = current;
  if (fresh) drawBoard(current);
  letterNodes.forEach((g, i) => {
    const upper = String.fromCharCode(65 + i);
    const [row, col] = current.letters[i];
    const free = current.letters[i][2] === 1;
    const side = owner(current, upper);
    g.querySelector('text').textContent = free ? upper : upper.toLowerCase();
    g.setAttribute('class', `letter${free ? '' : ' taken'}${side ? ` ${side}` : ''}`);
    const where = `riga ${row + 1}, colonna ${col + 1}`;
    const taken = side === 'player' ? 'presa dal giocatore' : 'presa dal computer';
    g.setAttribute('aria-label', `${free ? upper : upper.toLowerCase()}, ${free ? 'libera' : taken}, ${where}`);
    if (free) g.removeAttribute('aria-disabled');
    else g.setAttribute('aria-disabled', 'true');
  });
  for (const side of ['player', 'computer']) {
    $(`${side}-line`).setAttribute('points', [...current[side].path].map((l) => centre(current, l)).join(' '));
    $(`${side}-path`).textContent = [...current[side].path].map((l) => l.toLowerCase()).join(' ');
  }
  const s = texts.screen;
  $('level-title').textContent = `${s.level}${texts.levels[current.level - 1]})`;
  $('turn').textContent = `${s.turn}${Math.min(current.turn, 12)}${current.opener === 'player' ? s.playerFirst : s.computerFirst}`;
  $('player-total').textContent = `${s.playerTotal}${current.player.total}${s.metres}`;
  $('computer-total').textContent = `${s.computerTotal}${current.computer.total}${s.metres}`;
  busy = Boolean(current.next && current.next.side === 'computer');
  showPrompt();
  if (current.result) showResult(current);
}

function showPrompt() {
  const prompt = $('prompt');
  prompt.classList.remove('thinking');
  if (!state || !state.next) {
    prompt.textContent = '';
  } else if (state.next.side === 'computer') {
    prompt.textContent = texts.thinking;
    prompt.classList.add('thinking');
  } else {
    prompt.textContent = state.next.opening ? texts.prompts.start : texts.prompts.turn;
  }
}

// A letter of the person: a click, a key or a letter's button.
function offer(typed) {
  if (!state || !state.next || state.result || busy) return;
  $('message').textContent = '';
  if (!/^[A-Za-z]$/.test(typed)) {
    $('message').textContent = texts.errors.notALetter;
    return;
  }
  const upper = typed.toUpperCase();
  if (state.letters[upper.charCodeAt(0) - 65][2] !== 1) {
    $('message').textContent = texts.errors.alreadyUsed;
    return;
  }
  busy = true;
  sentAt = performance.now();
  worker.postMessage({ type: 'letter', letter: upper, code: upper.charCodeAt(0) });
}

function showResult(current) {
  const r = texts.result;
  $('result-text').textContent = `${r.end} ${r[current.result === 'draw' ? 'draw' : current.result]}`;
  $('result').hidden = false;
  $('again-question').hidden = false;
  $('analysis').replaceChildren(paragraph(texts.analysis.wait));
  analysing = true;
  worker.postMessage({ type: 'analyse' });
}

function paragraph(text) {
  const p = document.createElement('p');
  p.textContent = text;
  return p;
}

function showAnalysis(analysis) {
  const a = texts.analysis;
  const section = $('analysis');
  const table = document.createElement('table');
  const caption = document.createElement('caption');
  caption.textContent = a.title;
  table.append(caption);
  const head = table.insertRow();
  for (const name of a.columns) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    head.append(th);
  }
  let rated = 0;
  let letters = 0;
  let lost = 0;
  let worst = null;
  for (const move of analysis.moves) {
    if (move.side !== 'player') continue;
    letters += 1;
    const row = table.insertRow();
    const cells = move.proven ? [move.turn, move.letter, move.best, move.loss] : [move.turn, move.letter, '-', a.unrated];
    for (const value of cells) row.insertCell().textContent = String(value);
    if (!move.proven) continue;
    rated += 1;
    lost += move.loss;
    if (move.loss > 0 && (!worst || move.loss > worst.loss)) worst = move;
  }
  const lines = [`${a.rated}${rated}${a.of}${letters}${rated === letters - 1 ? a.restOne : rated < letters ? a.rest : ''}`, `${a.lost}${lost}`];
  if (analysis.firstProven >= 0) {
    const from = analysis.moves[analysis.firstProven];
    lines.push(fill(a.perfect, from.turn, from.letter, from.side === 'player' ? a.player : a.computer));
    const margin = analysis.perfectMargin;
    const metres = Math.abs(margin);
    lines.push(`${margin === 0 ? a.wouldDraw : fill(a.wouldWin, margin < 0 ? a.playerSide : a.computerSide, metres, metres === 1 ? a.metre : a.metres)}.`);
  }
  section.replaceChildren(table, ...lines.map(paragraph));
  if (worst) markWorst(worst.letter);
}

// The letter that lost most, ringed on the board and named so.
function markWorst(letter) {
  const g = letterNodes[letter.charCodeAt(0) - 65];
  const ring = document.createElementNS(SVG, 'circle');
  const hit = g.querySelector('circle');
  ring.setAttribute('class', 'worst');
  ring.setAttribute('cx', hit.getAttribute('cx'));
  ring.setAttribute('cy', hit.getAttribute('cy'));
  ring.setAttribute('r', '0.9');
  g.append(ring);
  g.setAttribute('aria-label', `${g.getAttribute('aria-label')}, la lettera che ha perso di più`);
  g.classList.add('worst-letter');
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

function startMatch() {
  const form = new FormData($('setup'));
  settings = { level: Number(form.get('level')), opener: Number(form.get('opener')) };
  // A search left running by the last match, or its analysis, ends with its worker.
  if (busy || analysing || (state && state.level === 8)) newWorker();
  state = null;
  shared.analysis = null;
  shared.record = null;
  $('message').textContent = '';
  $('result').hidden = true;
  $('analysis').replaceChildren();
  $('menu').hidden = true;
  $('game').hidden = false;
  const seed = crypto.getRandomValues(new Uint32Array(2));
  sentAt = performance.now();
  busy = true;
  worker.postMessage({ type: 'start', level: settings.level, opener: settings.opener, seed: [seed[0], seed[1]] });
}

function showMenu() {
  if (busy || analysing || (state && state.level === 8 && !state.result)) newWorker();
  state = null;
  shared.state = null;
  $('game').hidden = true;
  $('menu').hidden = false;
  $('level-title').textContent = '';
  $('play').focus();
}

function buildMenu() {
  const levels = $('levels');
  texts.levels.forEach((name, i) => {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'level';
    input.value = String(i + 1);
    input.checked = i === 0;
    label.append(input, ` ${i + 1}> ${name}`);
    levels.append(label);
  });
  const openers = $('openers');
  const choices = texts.whoStarts.split('\n').map((line) => line.trim()).filter((line) => /^[1-3]> /.test(line));
  $('openers').querySelector('legend').textContent = texts.whoStarts.split('\n').map((l) => l.trim()).find((l) => l.endsWith('?'));
  choices.forEach((text, i) => {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'opener';
    input.value = String(i + 1);
    input.checked = i === 0;
    label.append(input, ` ${text}`);
    openers.append(label);
  });
  // The help's paragraphs, their justified lines joined again.
  const help = $('help-text');
  for (const page of texts.help) {
    for (const block of page.split('\n\n')) {
      const text = block.split('\n').map((line) => line.trim()).join(' ').replace(/ {2,}/g, ' ').trim();
      if (text && text !== 'AIUTO DI TRAVOLINDE') help.append(paragraph(text));
    }
  }
  $('information-text').textContent = texts.information.replace(/^\n+/, '').replace(/\s+$/, '');
}

document.addEventListener('keydown', (event) => {
  if (event.ctrlKey || event.metaKey || event.altKey || event.key.length !== 1) return;
  if ($('game').hidden || document.querySelector('dialog[open]')) return;
  // A letter goes to the game wherever the focus is; the space bar stays with the button or
  // the board's letter it presses.
  const target = event.target;
  if (target instanceof HTMLInputElement) return;
  const presses = target instanceof HTMLButtonElement || (target.classList && target.classList.contains('letter'));
  if (event.key === ' ' && presses) return;
  event.preventDefault();
  offer(event.key);
});

async function main() {
  texts = await (await fetch('texts.json')).json();
  buildMenu();
  newWorker();
  $('board').addEventListener('click', boardClick);
  $('setup').addEventListener('submit', (event) => {
    event.preventDefault();
    startMatch();
  });
  $('show-help').addEventListener('click', () => $('help-dialog').showModal());
  $('show-information').addEventListener('click', () => $('information-dialog').showModal());
  $('leave').addEventListener('click', showMenu);
  $('again-yes').addEventListener('click', showMenu);
  $('again-no').addEventListener('click', () => {
    $('again-question').hidden = true;
  });
  $('download').addEventListener('click', () => worker.postMessage({ type: 'record' }));
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  shared.ready = true;
  shared.readyAt = performance.now();
  document.body.dataset.ready = 'true';
}

main();
