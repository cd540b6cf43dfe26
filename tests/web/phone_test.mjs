// SPDX-License-Identifier: GPL-3.0-or-later
// The page as a phone game, in headless Chromium at a phone's size with touch: a tap never
// takes a letter the player did not see chosen; a match survives a reload, the Back button and
// a new tab and finishes as the engine plays it; a board's code opens the deal the native
// engine deals; the board of the day is the same on one date whatever the clock and the zone;
// the terminal's keys; and what the page shows of the terminal's texts is the terminal's text.
//
//   node phone_test.mjs SITE_DIR OUT_DIR NATIVE_BUILD_DIR
//
// NATIVE_BUILD_DIR holds the native travolinde-arena (the deals and the records' reading) and
// travolinde (the terminal's screens over a pipe).

import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [siteArg, outArg, nativeArg] = process.argv.slice(2);
if (!siteArg || !outArg || !nativeArg) {
  console.error('uso: node phone_test.mjs SITE_DIR OUT_DIR NATIVE_BUILD_DIR');
  process.exit(2);
}
const site = resolve(siteArg);
const out = resolve(outArg);
const arena = join(resolve(nativeArg), 'travolinde-arena');
const terminal = join(resolve(nativeArg), 'travolinde');
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
  return ok;
}
const only = process.env.PHONE_TEST_ONLY ? process.env.PHONE_TEST_ONLY.split('|') : null;
async function part(name, body) {
  if (only && !only.includes(name)) return;
  const before = failures;
  try {
    await body();
  } catch (error) {
    check(false, `${name}: ${error.stack || error}`);
  }
  console.log(`${failures === before ? 'ok  ' : 'FAIL'} ${name}`);
}

// ------------------------------------------------------------------ the native side

// The letters' cells of the deal with code `code`: the first board of an arena run seeded
// with it. Each entry [row, col] for A to Z.
const dealCache = new Map();
function nativeDeal(code) {
  if (dealCache.has(code)) return dealCache.get(code);
  const file = join(out, `deal-${code}.jsonl`);
  execFileSync(arena, ['--level', '1', '--matches', '1', '--opener', 'player', '--seed', String(code), '--records', file],
    { stdio: 'ignore', timeout: 60000 });
  const cells = JSON.parse(readFileSync(file, 'utf8').split('\n')[0]).cells;
  dealCache.set(code, cells);
  return cells;
}

// An independent reading of a side's total: whole metres of each leg, truncated.
function totalOf(cells, path) {
  let total = 0;
  for (let k = 1; k < path.length; k += 1) {
    const [r1, c1] = cells[path.charCodeAt(k - 1) - 65];
    const [r2, c2] = cells[path.charCodeAt(k) - 65];
    total += Math.floor(Math.sqrt((r1 - r2) ** 2 + (c1 - c2) ** 2) + 1e-9);
  }
  return total;
}

// ------------------------------------------------------------------ the browser

const { server, origin } = await serveSite(site);

const profile = join(out, 'profile');
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  // An Italian browser: the page's Italian texts are the ones read here.
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-quic', '--no-first-run', '--lang=it-IT', '--accept-lang=it-IT,it',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const errors = [];

// A page in a browser context of its own unless given one: each part starts with nothing kept.
async function newPage(context = null, viewport = PHONE) {
  const page = await (context || await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
  page.on('workercreated', (worker) => worker.on('console', (message) => {
    if (message.type() === 'error') errors.push(`worker console: ${message.text()}`);
  }));
  return page;
}

async function ready(page) {
  await page.waitForFunction(() => window.travolinde && window.travolinde.ready, { timeout: 20000 });
}

// The person's turn, or the end, with the person's path longer than `shorter` letters.
async function waitForPerson(page, shorter = -1, timeout = 30000) {
  try {
    await page.waitForFunction((n) => {
      const s = window.travolinde.state;
      return s && (s.result || (s.next && s.next.side === 'player' && s.player.path.length > n));
    }, { timeout }, shorter);
  } catch (error) {
    // What the page was doing, for the failure's message.
    const seen = await page.evaluate(() => JSON.stringify({
      infra: window.travolindeInfra, workerReady: window.travolinde.workerReady, screen: window.travolinde.app.screen,
      busy: window.travolinde.app.busy, state: window.travolinde.state && window.travolinde.state.next, url: location.href,
    })).catch(() => 'no page');
    throw new Error(`${error.message}: ${seen}`);
  }
  return page.evaluate(() => window.travolinde.state);
}

// The nearest free letter to the person's last one (a start letter: one that changes with the
// turn), as in the other page test.
function chooseLetter(state) {
  const free = state.letters.map((l, i) => (l[2] === 1 ? i : -1)).filter((i) => i >= 0);
  const path = state.player.path;
  if (!path) return String.fromCharCode(65 + free[(state.turn * 7) % free.length]);
  const last = state.letters[path.charCodeAt(path.length - 1) - 65];
  free.sort((a, b) => {
    const da = (state.letters[a][0] - last[0]) ** 2 + (state.letters[a][1] - last[1]) ** 2;
    const db = (state.letters[b][0] - last[0]) ** 2 + (state.letters[b][1] - last[1]) ** 2;
    return da - db || a - b;
  });
  return String.fromCharCode(65 + free[0]);
}

const positionOf = (s) => JSON.stringify({ letters: s.letters, player: s.player, computer: s.computer, next: s.next, turn: s.turn, opener: s.opener, level: s.level });

// Starts a match from the menu with the level and opener chosen by clicks.
async function startFromMenu(page, level, opener) {
  await page.click(`input[name=level][value="${level}"]`);
  await page.click(`input[name=opener][value="${opener}"]`);
  await page.click('#play');
  return waitForPerson(page);
}

// Types the person's letters until the match ends; the whole record, read from the worker.
async function finish(page) {
  let state = await waitForPerson(page);
  while (!state.result) {
    const before = state.player.path.length;
    await page.keyboard.type(chooseLetter(state).toLowerCase());
    state = await waitForPerson(page, before, 60000);
  }
  await page.evaluate(() => { window.travolinde.record = null; });
  await page.evaluate(() => document.getElementById('download').click());
  await page.waitForFunction(() => window.travolinde.record, { timeout: 20000 });
  return JSON.parse(await page.evaluate(() => window.travolinde.record));
}

// The record's letters and totals against the native deal and an independent reading.
function checkRecord(record, code, what) {
  const first = record.opener === 'player' ? 0 : 1;
  const pathOf = (parity) => [...record.letters].filter((_, k) => k % 2 === parity).join('');
  check(JSON.stringify(record.cells) === JSON.stringify(nativeDeal(code)), `${what}: the record's cells are not the native deal of code ${code}`);
  check(record.letters.length === 26 && new Set(record.letters).size === 26, `${what}: the record's letters ${record.letters}`);
  check(totalOf(record.cells, pathOf(first)) === record.player_total && totalOf(record.cells, pathOf(1 - first)) === record.computer_total,
    `${what}: the totals ${record.player_total}/${record.computer_total} do not follow from the letters`);
}

// The centre of a letter on the screen, in CSS pixels.
async function letterPoint(page, upper) {
  return page.$eval(`g.letter[data-letter="${upper}"] circle`, (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

// Every button on show is at least 44 x 44 CSS pixels.
async function smallTargets(page) {
  return page.$$eval('button', (buttons) => buttons.filter((b) => b.offsetParent !== null)
    .map((b) => [b.id || b.textContent, b.getBoundingClientRect()])
    .filter(([, r]) => r.width < 44 || r.height < 44).map(([n, r]) => `${n} ${Math.round(r.width)}x${Math.round(r.height)}`));
}

const menuPage = await newPage();
await menuPage.goto(origin);
await ready(menuPage);

// A deal with two free letters side by side (touching cells), found on the native deals.
function touchingPair(cells) {
  for (let a = 0; a < 26; a += 1) {
    for (let b = a + 1; b < 26; b += 1) {
      if (Math.max(Math.abs(cells[a][0] - cells[b][0]), Math.abs(cells[a][1] - cells[b][1])) === 1) return [a, b];
    }
  }
  return null;
}
let touchCode = 0;
let pair = null;
for (let code = 1; code < 200 && !pair; code += 1) {
  pair = touchingPair(nativeDeal(code));
  touchCode = code;
}
const letterOf = (i) => String.fromCharCode(65 + i);

await part('a tap between two touching letters takes nothing until confirmed', async () => {
  const page = menuPage;
  await page.goto(`${origin}?tavola=${touchCode.toString(36).toUpperCase()}`);
  await ready(page);
  await page.click('input[name=level][value="1"]');
  await page.click('input[name=opener][value="1"]');
  await page.tap('#play');
  const state = await waitForPerson(page);
  const [a, b] = pair.map(letterOf);
  const pa = await letterPoint(page, a);
  const pb = await letterPoint(page, b);
  const between = { x: (pa.x + pb.x) / 2, y: (pa.y + pb.y) / 2 };
  // Two taps between them: a choice is offered, nothing is taken.
  for (let k = 0; k < 2; k += 1) {
    await page.touchscreen.tap(between.x, between.y);
    await new Promise((done) => setTimeout(done, 150));
    const now = await page.evaluate(() => window.travolinde.state);
    check(now.player.path === '', `tap ${k + 1} between ${a} and ${b} took ${now.player.path}`);
  }
  const offered = await page.$$eval('#candidates button', (bs) => bs.map((x) => x.textContent));
  check(offered.includes(a) && offered.includes(b), `the letters under the finger offered: ${offered}`);
  const small = await smallTargets(page);
  check(small.length === 0, `targets under 44 x 44 during the choice: ${small}`);
  // The second of them chosen from the offer: shown large and named, still not taken.
  await page.tap(`#candidates button[aria-label$=" ${b}"]`);
  const shown = await page.$eval('#chosen-letter', (e) => e.textContent);
  const named = await page.$eval('#chosen-text', (e) => e.textContent);
  check(shown === b && named.startsWith(`LETTERA ${b},`) && /0 METRI/.test(named), `the chosen letter shows '${shown}' / '${named}'`);
  check((await page.evaluate(() => window.travolinde.state)).player.path === '', 'choosing from the offer took a letter');
  // A tap between them again changes nothing taken; the confirm button takes the one shown.
  await page.touchscreen.tap(between.x, between.y);
  await page.tap('#candidates button:last-child');
  const shownNow = await page.$eval('#chosen-letter', (e) => e.textContent);
  await page.tap('#take');
  const after = await waitForPerson(page, 0);
  check(after.player.path === shownNow, `the letter shown was ${shownNow}, the one taken ${after.player.path}`);
  // A letter alone under the finger: the first tap chooses it with its leg's metres, the second
  // on it takes it.
  // Letters alone under a finger (none other within 3 cells), farthest apart first: each tap
  // on one changes the choice to it, named with its leg's metres; nothing is taken.
  const apart = (i) => Math.min(...after.letters.filter((m, j) => j !== i).map((m) => Math.hypot(m[0] - after.letters[i][0], m[1] - after.letters[i][1])));
  const lone = after.letters.map((l, i) => i).filter((i) => after.letters[i][2] === 1 && apart(i) > 3).sort((x, y) => apart(y) - apart(x)).slice(0, 8);
  check(lone.length >= 3, `only ${lone.length} letters alone under a finger`);
  const last = after.letters[after.player.path.charCodeAt(0) - 65];
  let point = null;
  let upper = null;
  for (const alone of lone) {
    upper = letterOf(alone);
    point = await letterPoint(page, upper);
    await page.touchscreen.tap(point.x, point.y);
    await new Promise((done) => setTimeout(done, 100));
    const legText = await page.$eval('#chosen-text', (e) => e.textContent);
    const leg = Math.floor(Math.hypot(after.letters[alone][0] - last[0], after.letters[alone][1] - last[1]) + 1e-9);
    check(legText.startsWith(`LETTERA ${upper},`) && legText.endsWith(`: ${leg} METRI`), `tapped ${upper}: '${legText}', ${leg} metres expected`);
  }
  check((await page.evaluate(() => window.travolinde.state)).player.path.length === 1, 'a first tap on a lone letter took it');
  await page.touchscreen.tap(point.x, point.y);
  const taken = await waitForPerson(page, 1);
  check(taken.player.path.endsWith(upper), `a second tap on ${upper}: the path is ${taken.player.path}`);
  // A mouse takes at once.
  const next = chooseLetter(taken);
  await page.click(`g.letter[data-letter="${next}"] circle`);
  const clicked = await waitForPerson(page, 2);
  check(clicked.player.path.endsWith(next), `a click on ${next}: the path is ${clicked.player.path}`);
  await page.screenshot({ path: join(out, 'phone-choice.png') });
});

// A match played to the end with reloads, Back and a new tab on the way; for a rule level
// the same letters of the person in one go give the same record.
async function survives(level, opener, code) {
  const context = await browser.createBrowserContext();
  const page = await newPage(context);
  await page.goto(`${origin}?tavola=${code.toString(36).toUpperCase()}`);
  await ready(page);
  let state = await startFromMenu(page, level, opener);
  const typed = [];
  const play = async (n) => {
    for (let k = 0; k < n && !state.result; k += 1) {
      const before = state.player.path.length;
      const letter = chooseLetter(state);
      typed.push(letter);
      await page.keyboard.type(letter.toLowerCase());
      state = await waitForPerson(page, before, 60000);
    }
  };
  const same = async (p, how) => {
    await ready(p);
    const back = await waitForPerson(p, state.player.path.length - 1, 60000);
    check(positionOf(back) === positionOf(state), `level ${level}, ${how}: the position came back as ${back.player.path}/${back.computer.path}, was ${state.player.path}/${state.computer.path}`);
    check(await p.$eval('#game', (e) => !e.hidden), `level ${level}, ${how}: the board is not shown`);
  };
  await play(3);
  await page.reload();
  await same(page, 'a reload');
  await play(2);
  await page.goto('about:blank');
  await page.goBack();
  await same(page, 'Back');
  await play(2);
  await page.close();
  const tab = await newPage(context);
  await tab.goto(origin);
  await same(tab, 'a new tab');
  // Leaving by the menu asks; "N" keeps the match.
  await tab.keyboard.press('0');
  check(await tab.$eval('#leave-dialog', (d) => d.open), `level ${level}: 0 did not ask before leaving`);
  await tab.keyboard.press('n');
  check(await tab.$eval('#game', (e) => !e.hidden), `level ${level}: N left the match`);
  const rest = [];
  state = await waitForPerson(tab);
  while (!state.result) {
    const before = state.player.path.length;
    const letter = chooseLetter(state);
    rest.push(letter);
    await tab.keyboard.type(letter.toLowerCase());
    state = await waitForPerson(tab, before, 60000);
  }
  const record = await finish(tab);
  checkRecord(record, code, `level ${level} with reloads`);
  const shown = await tab.$eval('#player-total', (e) => e.textContent);
  check(shown.includes(`> ${record.player_total} METRI`), `level ${level}: the page shows '${shown}', the record ${record.player_total}`);
  if (level <= 7) {
    // The same letters of the person in one match, no reload: the same match.
    await tab.keyboard.press('s');
    await tab.goto(`${origin}?tavola=${code.toString(36).toUpperCase()}`);
    await ready(tab);
    let s = await startFromMenu(tab, level, opener);
    for (const letter of [...typed, ...rest]) {
      if (s.result) break;
      const before = s.player.path.length;
      await tab.keyboard.type(letter.toLowerCase());
      s = await waitForPerson(tab, before, 60000);
    }
    const plain = await finish(tab);
    check(plain.letters === record.letters && plain.player_total === record.player_total && plain.computer_total === record.computer_total,
      `level ${level}: with reloads ${record.letters}, without ${plain.letters}`);
  }
  const file = join(out, `survived-${level}.jsonl`);
  writeFileSync(file, `${JSON.stringify(record)}\n`);
  let analysed = true;
  try {
    execFileSync(arena, ['--analyse', file], { stdio: 'ignore', timeout: 300000 });
  } catch {
    analysed = false;
  }
  check(analysed, `level ${level}: travolinde-arena --analyse refused the record`);
  await tab.close();
}

await part('a level 4 match survives reload, Back and a new tab', () => survives(4, 2, 4242));
await part('a MAESTRO match survives reload, Back and a new tab', () => survives(8, 1, 808));

await part("a board's link opens its deal, and again with the other side opening", async () => {
  const page = await newPage();
  for (const code of [1, 123456, 4294967295]) {
    await page.goto(`${origin}?tavola=${code.toString(36).toUpperCase()}`);
    await ready(page);
    const note = await page.$eval('#link-note', (e) => (e.hidden ? '' : e.textContent));
    check(note.includes(code.toString(36).toUpperCase()), `code ${code}: the menu says '${note}'`);
    const state = await startFromMenu(page, 1, 2);
    const cells = state.letters.map(([r, c]) => [r, c]);
    check(JSON.stringify(cells) === JSON.stringify(nativeDeal(code)), `code ${code}: the page's letters are not the native deal`);
    await page.keyboard.press('0');
    await page.keyboard.press('s');
  }
  // "Stessa tavola" at the end, the other side opening: the same letters.
  await page.goto(`${origin}?tavola=7`);
  await ready(page);
  await startFromMenu(page, 1, 1);
  const record = await finish(page);
  // The share: the board's link and the result, none of the letters taken.
  await page.tap('#share');
  await page.waitForFunction(() => window.travolinde.lastShare);
  const { text, url } = await page.evaluate(() => window.travolinde.lastShare);
  const said = /^TRAVOLINDE, TAVOLA 7 \(livello ELEMENTARE\): (ho vinto (\d+) a (\d+) metri|ho perso (\d+) a (\d+) metri|pareggio a (\d+) metri)\. Prova la stessa tavola:$/.exec(text);
  check(new URL(url).searchParams.get('tavola') === '7' && said && text.includes(`${record.player_total}`), `the share says '${text}' ${url}`);
  await page.tap('#same-board-other');
  const again = await waitForPerson(page);
  check(JSON.stringify(again.letters.map(([r, c]) => [r, c])) === JSON.stringify(nativeDeal(7)) && again.opener === 'computer',
    '"Stessa tavola, apre l\'altro" did not deal board 7 with the computer opening');
  await page.close();
});

await part('the board of the day is one per local date', async () => {
  // Two zones, two clocks, one local date (5 March 2027): in UTC one is the 4th, the other the 6th.
  const clocks = [['Asia/Tokyo', '2027-03-05T08:00:00+09:00'], ['America/New_York', '2027-03-05T20:00:00-05:00'], ['Europe/Rome', '2027-03-06T00:30:00+01:00']];
  const boards = [];
  for (const [zone, time] of clocks) {
    const context = await browser.createBrowserContext();
    const page = await newPage(context);
    await page.emulateTimezone(zone);
    await page.evaluateOnNewDocument((at) => {
      const Real = Date;
      const shift = at - Real.now();
      class Shifted extends Real {
        constructor(...args) {
          if (args.length === 0) super(Real.now() + shift);
          else super(...args);
        }
        static now() { return Real.now() + shift; }
      }
      globalThis.Date = Shifted;
    }, Date.parse(time));
    await page.goto(origin);
    await ready(page);
    await page.tap('#daily');
    const state = await waitForPerson(page);
    boards.push({ zone, code: await page.$eval('#deal-code', (e) => e.textContent), cells: JSON.stringify(state.letters.map(([r, c]) => [r, c])) });
    await context.close();
  }
  check(boards[0].cells === boards[1].cells, `5 March in ${boards[0].zone} and ${boards[1].zone}: two boards`);
  check(boards[0].cells === JSON.stringify(nativeDeal(20270305)), 'the board of 5 March 2027 is not the native deal of its code');
  check(boards[2].cells !== boards[0].cells, 'the 6th has the board of the 5th');
  check(boards[0].code.includes('2027-03-05'), `the board of the day is named '${boards[0].code}'`);
});

await part("the terminal's keys", async () => {
  const page = await newPage();
  await page.goto(origin);
  await ready(page);
  await page.keyboard.press('3');
  check(await page.$eval('input[name=level][value="3"]', (e) => e.checked), "'3' in the menu did not choose level 3");
  await page.keyboard.press('b');
  check(await page.$eval('#help-dialog', (d) => d.open && d.scrollTop === 0), "'b' did not open the help at its top");
  await page.keyboard.press('Escape');
  await page.keyboard.press('c');
  check(await page.$eval('#information-dialog', (d) => d.open), "'c' did not open the information");
  await page.keyboard.press('Escape');
  await page.keyboard.press('Enter');
  let state = await waitForPerson(page);
  check(state.level === 3, `Enter in the menu started level ${state.level}`);
  check(await page.evaluate(() => document.activeElement.id === 'board'), 'the focus is not on the board when the match starts');
  await page.keyboard.press('0');
  check(await page.$eval('#leave-dialog', (d) => d.open), "'0' did not ask");
  await page.keyboard.press('s');
  check(await page.$eval('#menu', (e) => !e.hidden), "'0' then 's' did not bring the menu back");
  check(await page.evaluate(() => localStorage.getItem('travolinde.match')) === null, 'the match left is still kept');
  // The level is remembered across a reload; the end's S and N.
  await page.reload();
  await ready(page);
  check(await page.$eval('input[name=level][value="3"]', (e) => e.checked), 'the level was not remembered');
  // The board of the day after yesterday's: three days in a row, and a match of level 1 counted.
  await page.evaluate(() => {
    const d = new Date(Date.now() - 86400000);
    const pad = (n) => String(n).padStart(2, '0');
    localStorage.setItem('travolinde.history', JSON.stringify({ levels: {}, daily: { last: `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`, streak: 2, best: 2 } }));
  });
  await page.reload();
  await ready(page);
  await page.click('input[name=level][value="1"]');
  await page.click('#daily');
  const record = await finish(page);
  check(await page.evaluate(() => document.activeElement.id === 'result-text'), 'the focus is not on the result at the end');
  const seen = await page.$eval('#result', (e) => { const r = e.getBoundingClientRect(); return r.top >= 0 && r.top < innerHeight; });
  check(seen, 'the result is not brought into view');
  await page.waitForFunction(() => window.travolinde.analysis, { timeout: 60000 });
  const row = await page.$('#analysis .row-button');
  if (row) {
    await row.click();
    const shown = await page.$eval('#shown-text', (e) => e.textContent);
    const marked = await page.$$eval('g.letter.shown-taken, g.letter.shown-best', (gs) => gs.length);
    check(/^TURNO \d+: PRESA [A-Z], LA MIGLIORE ERA [A-Z]: \d+ METRI PERSI\.$/.test(shown) && marked >= 1, `an analysis row shows '${shown}', ${marked} letters marked`);
  }
  const analysisFirst = await page.$eval('#analysis', (e) => e.firstElementChild.className);
  check(analysisFirst === 'worst-line', 'the analysis does not open with the letter that cost most');
  await page.keyboard.press('n');
  check(await page.$eval('#again-question', (e) => e.hidden), "'n' at the end did not answer the question");
  await page.keyboard.press('0');
  check(await page.$eval('#menu', (e) => !e.hidden), "'0' after the end did not go to the menu");
  const history = await page.$eval('#history-body', (e) => e.innerText.replace(/\s+/g, ' '));
  const won = record.player_total < record.computer_total ? 1 : 0;
  check(history.includes(`ELEMENTARE 1 ${won}`) && history.includes('3 GIORNI DI FILA (RECORD 3)'), `the history shows '${history}'`);
  const unnamed = await page.$$eval('button', (bs) => bs.filter((b) => b.offsetParent !== null && !(b.getAttribute('aria-label') || b.textContent.trim())).map((b) => b.id));
  check(unnamed.length === 0, `buttons without a name: ${unnamed}`);
  await page.close();
});

await part('two people on one screen, each letter said once', async () => {
  const page = await newPage();
  await page.goto(`${origin}?tavola=9`);
  await ready(page);
  await page.tap('#two');
  await page.waitForFunction(() => window.travolinde.state && window.travolinde.state.next);
  await page.evaluate(() => { window.travolinde.said.length = 0; });
  const order = [];
  for (let k = 0; k < 4; k += 1) {
    const state = await page.evaluate(() => window.travolinde.state);
    const side = state.next.side;
    const free = state.letters.map((l, i) => i).filter((i) => state.letters[i][2] === 1);
    const upper = String.fromCharCode(65 + free[k * 3]);
    order.push([side, upper]);
    await page.keyboard.type(upper.toLowerCase());
    await page.waitForFunction((n) => window.travolinde.state[n.side].path.includes(n.upper), { timeout: 10000 }, { side, upper });
  }
  await new Promise((done) => setTimeout(done, 500));
  const state = await page.evaluate(() => window.travolinde.state);
  check(order.map(([side]) => side).join() === 'player,computer,player,computer', `two people: the turns went ${order.map(([side]) => side)}`);
  check(state.player.path === order[0][1] + order[2][1] && state.computer.path === order[1][1] + order[3][1],
    `two people: the paths are ${state.player.path}/${state.computer.path}`);
  const said = await page.evaluate(() => window.travolinde.said);
  check(said.length === 4 && said.every((text, k) => text.includes(` ${order[k][1]}`)),
    `each letter said once: ${JSON.stringify(said)}`);
  const leg = totalOf(state.letters, state.computer.path);
  check(said[3].includes(`: ${leg} metri`) && said[3].includes(`${state.player.total}`) && said[3].includes(`${state.computer.total}`),
    `the fourth letter said: '${said[3]}' (its leg ${leg}, totals ${state.player.total}, ${state.computer.total})`);
  const regions = await page.$$eval('[aria-live]', (nodes) => nodes.length);
  check(regions === 1, `${regions} live regions`);
  await page.close();
});

await part('sideways the board and the prompt fit; the newest leg drawn, still when asked', async () => {
  const page = await newPage(null, { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(`${origin}?tavola=11`);
  await ready(page);
  let state = await startFromMenu(page, 1, 1);
  for (let k = 0; k < 2; k += 1) {
    const before = state.player.path.length;
    await page.keyboard.type(chooseLetter(state).toLowerCase());
    state = await waitForPerson(page, before);
  }
  const fit = await page.evaluate(() => {
    const inside = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth; };
    return { board: inside('board'), prompt: inside('prompt'), scrolls: document.documentElement.scrollHeight > innerHeight };
  });
  check(fit.board && fit.prompt && !fit.scrolls, `sideways: ${JSON.stringify(fit)}`);
  await page.screenshot({ path: join(out, 'phone-sideways.png') });
  // The leg's animation is short: whether the new leg was set growing, and what a growing leg
  // does under the media features as they stand.
  const animation = async () => {
    await page.evaluate(() => {
      window.grew = false;
      new MutationObserver(() => { if (document.getElementById('newest-leg').classList.contains('grow')) window.grew = true; })
        .observe(document.getElementById('newest-leg'), { attributes: true });
    });
    const before = state.player.path.length;
    await page.keyboard.type(chooseLetter(state).toLowerCase());
    state = await waitForPerson(page, before);
    return page.evaluate(() => {
      const probe = document.createElementNS('http://www.w3.org/2000/svg', 'line');
      probe.setAttribute('class', 'newest grow');
      document.getElementById('board').append(probe);
      const name = getComputedStyle(probe).animationName;
      probe.remove();
      return `${window.grew ? 'grew' : 'still'} ${name}`;
    });
  };
  const moving = await animation();
  check(moving === 'grew draw-leg', `the newest leg: ${moving}`);
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  const still = await animation();
  check(still.endsWith(' none'), `the newest leg for a player who asked for reduced motion: ${still}`);
  const marks = await page.$$eval('g.letter.first, g.letter.last', (gs) => gs.map((g) => g.getAttribute('class')));
  check(marks.filter((c) => c.includes('first')).length === 2 && marks.filter((c) => c.includes('last')).length === 2, `the starts and last letters marked: ${marks}`);
  const order = await page.$eval('#board', (b) => [...b.children].map((c) => c.tagName));
  check(order.lastIndexOf('polyline') < order.indexOf('g'), 'a line is drawn over the letters');
  await page.close();
});

await part("what the page shows of the terminal's texts is the terminal's", async () => {
  // The terminal over a pipe, with MAESTRO in its menu: the help and the information; then a
  // level 1 match with a non-letter and a used letter after every letter, to its end.
  // Each error's pause takes the next line as its key, so a used letter hides the one after
  // it: rounds of 27 letters (A to Z, then A again) try the hidden ones the next time round,
  // where rounds of an even count left some deals without an end. The line after the last
  // letter is a '5', which answers the end's question no.
  let match = '\n1\n1\n';
  for (let round = 0; round < 12; round += 1) for (const c of 'ABCDEFGHIJKLMNOPQRSTUVWXYZA') match += `${c}\n5\nA\n`;
  let screens = '';
  for (const input of ['\nb\n\n\nc\n\n', `${match}N\n`]) {
    try {
      screens += execFileSync(terminal, ['--maestro'], { input, timeout: 60000, maxBuffer: 1 << 26 }).toString('latin1');
    } catch (error) {
      screens += String(error.stdout || '');
    }
  }
  const norm = (t) => t.replace(/\s+/g, ' ').trim();
  const said = norm(screens);
  check(said.length > 1000, 'the terminal showed nothing');
  const page = await newPage();
  await page.goto(origin);
  await ready(page);
  const shown = await page.evaluate(() => {
    const text = (sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent);
    return [
      ...text('#menu-title, #levels legend, #openers legend, #show-help, #show-information'),
      ...text('#levels label').map((t) => t.trim()),
      ...text('#openers label').map((t) => t.trim()),
      ...text('#information-text')[0].split('\n'),
    ];
  });
  const help = await page.evaluate(() => {
    const own = new Set(window.travolinde.texts.page.help);
    return [...document.querySelectorAll('#help-text p')].map((p) => p.textContent).filter((t) => !own.has(t));
  });
  check(help.length >= 8, `only ${help.length} of the game's help paragraphs shown`);
  await page.click('#play');
  const state = await waitForPerson(page);
  const free = chooseLetter(state);
  // The prompts are the page's own words for a finger, not the terminal's for a keyboard.
  const own = await page.evaluate(() => window.travolinde.texts.page);
  const prompts = [await page.$eval('#prompt', (e) => e.textContent)];
  const inGame = [];
  await page.keyboard.type('5');
  inGame.push(await page.$eval('#message', (e) => e.textContent));
  await page.keyboard.type(free.toLowerCase());
  await waitForPerson(page, 0);
  prompts.push(await page.$eval('#prompt', (e) => e.textContent));
  check(prompts[0] === own.tapStart && prompts[1] === own.tap && !said.includes(norm(own.tap)), `the prompts: ${prompts.join(' / ')}`);
  await page.keyboard.type(free.toLowerCase());
  inGame.push(await page.$eval('#message', (e) => e.textContent));
  await finish(page);
  // The end's first line; who won differs between the two matches.
  inGame.push((await page.$eval('#result-text', (e) => e.textContent)).split('! ')[0] + '!');
  inGame.push(await page.$eval('#again-question', (e) => e.textContent));
  for (const text of [...shown, ...help].map(norm).filter(Boolean)) {
    check(said.includes(text), `the page shows '${text.slice(0, 80)}', not on the terminal's screens`);
  }
  // The match's texts each where the terminal shows it, none of them empty: the non-letter's
  // message, the used letter's message, the end, the question.
  let from = 0;
  for (const text of inGame.map(norm)) {
    const at = text ? said.indexOf(text, from) : -1;
    check(at >= 0, `in the match the page shows '${text.slice(0, 80)}', not next on the terminal's screens`);
    if (at >= 0) from = at + text.length;
  }
  await page.close();
});

check(errors.length === 0, `errors in the browser: ${errors.join('; ')}`);
await browser.close();
server.close();
console.log(failures === 0 ? 'phone test passed' : `phone test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
