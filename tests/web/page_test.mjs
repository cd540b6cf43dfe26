// SPDX-License-Identifier: GPL-3.0-or-later
// The page in a real browser: headless Chromium from the system, driven by puppeteer-core.
// Whole matches by clicks and by typing at every level, MAESTRO among them; the totals read
// from the page checked against the downloaded records, and the records against the native
// arena's reading of them; bad input; the budgets; screenshots at a phone's size and a
// desktop's.
//
//   node page_test.mjs SITE_DIR OUT_DIR NATIVE_ARENA
//
// Fails on any error in the browser's console, any uncaught exception in the page or its
// worker, any failed request. TRAVOLINDE_WEB_BUDGETS=1 makes the timing budgets fail the test
// too (they are always measured and printed; the size budget always counts).

import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [siteArg, outArg, arenaArg] = process.argv.slice(2);
if (!siteArg || !outArg || !arenaArg) {
  console.error('uso: node page_test.mjs SITE_DIR OUT_DIR NATIVE_ARENA');
  process.exit(2);
}
const site = resolve(siteArg);
const out = resolve(outArg);
const arena = resolve(arenaArg);
const downloads = join(out, 'downloads');
rmSync(out, { recursive: true, force: true });
mkdirSync(downloads, { recursive: true });
const enforceTimes = process.env.TRAVOLINDE_WEB_BUDGETS === '1';

let failures = 0;
let checks = 0;
function check(ok, what) {
  checks += 1;
  if (!ok) {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};

// The download: every file the page loads, compressed as a server would send it.
let gzipped = 0;
// The folder's files and those of its folders (the catalogues in i18n/).
const siteFiles = readdirSync(site, { recursive: true }).filter((name) => statSync(join(site, name)).isFile());
for (const name of siteFiles) gzipped += gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
console.log(`download: ${siteFiles.length} files, ${gzipped} bytes compressed (gzip -9)`);
check(gzipped <= 1024 * 1024, `the download is ${gzipped} bytes compressed, over 1 MB`);

// A plain static server, with no special headers.
const { server, origin } = await serveSite(site);

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // An Italian browser: the page's Italian texts are the ones read here.
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--lang=it-IT', '--accept-lang=it-IT,it'],
});
const page = await browser.newPage();
const errors = [];
page.on('console', (message) => {
  if (message.type() === 'error') errors.push(`console: ${message.text()}`);
});
page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
page.on('workercreated', (worker) => {
  worker.on('console', (message) => {
    if (message.type() === 'error') errors.push(`worker console: ${message.text()}`);
  });
});
const cdp = await page.createCDPSession();
await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 900 };

async function shot(name) {
  await page.screenshot({ path: join(out, `${name}.png`), fullPage: true });
}

async function noSideScroll(where) {
  const [scroll, client] = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  check(scroll <= client, `${where}: the page scrolls sideways (${scroll} > ${client})`);
}

// The renderers' memory, largest first: the tab and its worker live in one.
function rendererMemory() {
  let largest = 0;
  const root = browser.process().pid;
  const children = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    stack.push(...children(pid));
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('--type=renderer')) continue;
      // Its own pages: anonymous and shared memory, not the browser's mapped files, which
      // every tab shares.
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const kb = (field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)[1]);
      largest = Math.max(largest, (kb('RssAnon') + kb('RssShmem')) * 1024);
    } catch {
      // gone already
    }
  }
  return largest;
}

const shared = (expression) => page.evaluate(expression);
const pageState = () => shared(() => window.travolinde.state);

// From the start of the navigation to a menu whose worker has the game loaded.
async function load() {
  await page.goto(origin, { waitUntil: 'load' });
  await page.waitForFunction(() => window.travolinde && window.travolinde.ready && window.travolinde.workerReady);
  return page.evaluate(() => Math.max(window.travolinde.readyAt, window.travolinde.workerReadyAt));
}

// "0> Menu": in mid-match the page asks first, and the answer is yes.
async function leave() {
  await page.click('#leave');
  const asked = await page.waitForSelector('#leave-dialog[open]', { timeout: 1000 }).then(() => true, () => false);
  if (asked) await page.click('#leave-yes');
  await page.waitForSelector('#menu:not([hidden])', { timeout: 5000 });
}

async function startMatch(level, opener) {
  if (await page.$eval('#menu', (e) => e.hidden)) await leave();
  await page.click(`input[name=level][value="${level}"]`);
  await page.click(`input[name=opener][value="${opener}"]`);
  const began = Date.now();
  await page.click('#play');
  await page.waitForFunction(() => {
    const s = window.travolinde.state;
    return s && (s.result || (s.next && s.next.side === 'player'));
  }, { timeout: 20000 });
  return Date.now() - began;
}

// The person's turn, or the end; with `letters`, only once the person's path is longer.
async function waitForPerson(letters = -1, timeout = 20000) {
  await page.waitForFunction((shorter) => {
    const s = window.travolinde.state;
    return s && (s.result || (s.next && s.next.side === 'player' && s.player.path.length > shorter));
  }, { timeout }, letters);
  return pageState();
}

// A free letter for the person: the one nearest its last letter (a start letter: the first
// free one from a position of the alphabet that changes with the turn).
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

const records = [];

// One whole match; `by` is 'click' or 'type'. Returns the computer's reply times in the page.
async function playMatch(level, opener, by, { name = null, badInput = false } = {}) {
  await page.evaluate(() => { window.travolinde.timings = []; });
  await startMatch(level, opener);
  let state = await waitForPerson();
  check(state.player.path === '', `level ${level}: letters before the person's turn were taken: ${state.player.path}`);
  if (name) await shot(`${name}-start`);
  let moves = 0;
  while (!state.result) {
    const letter = chooseLetter(state);
    const before = state.player.path.length;
    if (by === 'click') await page.click(`g.letter[data-letter="${letter}"] circle`);
    else await page.keyboard.type(letter.toLowerCase());
    if (badInput && level === 8 && moves === 0) {
      // MAESTRO's answer to the start letter is a search of seconds: letters typed while the
      // page says it thinks are not the person's (the check below sees one letter added).
      const seen = await page.waitForFunction((shorter) => {
        if (document.getElementById('prompt').textContent === 'Un attimo sto pensando...') return 'thinking';
        const s = window.travolinde.state;
        return s && (s.result || (s.next && s.next.side === 'player' && s.player.path.length > shorter)) ? 'person' : false;
      }, { timeout: 20000 }, before);
      const thinking = await seen.jsonValue() === 'thinking';
      check(thinking, 'MAESTRO answered the start letter without saying it thinks');
      if (thinking) await page.keyboard.type('ABC');
    }
    state = await waitForPerson(before);
    check(state.player.path.length === before + 1 && state.player.path.endsWith(letter),
      `level ${level} by ${by}: '${letter}' was offered, the player's path is ${state.player.path}`);
    moves += 1;
    if (name && moves === 6) await shot(`${name}-mid`);
    if (badInput && moves === 5 && !state.result) await badInputs(state);
  }
  // Totals as the page shows them, the record as it downloads.
  const shown = await page.evaluate(() => [document.getElementById('player-total').textContent, document.getElementById('computer-total').textContent]);
  const playerShown = Number(/(\d+) METRI/.exec(shown[0])[1]);
  const computerShown = Number(/(\d+) METRI/.exec(shown[1])[1]);
  await page.waitForFunction(() => window.travolinde.analysis !== null, { timeout: 60000 });
  if (name) await shot(`${name}-result`);
  const before = new Set(readdirSync(downloads));
  await page.click('#download');
  let file = null;
  for (let wait = 0; wait < 100 && !file; wait += 1) {
    await new Promise((done) => setTimeout(done, 50));
    file = readdirSync(downloads).find((f) => !before.has(f) && !f.endsWith('.crdownload'));
  }
  check(file, `level ${level}: no record was downloaded`);
  if (!file) return [];
  const text = readFileSync(join(downloads, file), 'utf8');
  rmSync(join(downloads, file));
  check(text.endsWith('\n') && text.indexOf('\n') === text.length - 1, `level ${level}: the record is not one line`);
  const record = JSON.parse(text);
  records.push(text);
  check(record.level === level, `level ${level}: the record says level ${record.level}`);
  check(record.letters.length === 26, `level ${level}: the record holds ${record.letters.length} letters`);
  check(record.player_total === playerShown && record.computer_total === computerShown,
    `level ${level}: the page shows ${playerShown} and ${computerShown}, the record ${record.player_total} and ${record.computer_total}`);
  const first = record.opener === 'player' ? 0 : 1;
  const pathOf = (parity) => [...record.letters].filter((_, k) => k % 2 === parity).join('');
  check(totalOf(record.cells, pathOf(first)) === record.player_total
    && totalOf(record.cells, pathOf(1 - first)) === record.computer_total,
    `level ${level}: the record's totals do not follow from its letters`);
  const timings = await page.evaluate(() => window.travolinde.timings);
  const times = timings.map((t) => t.page);
  const own = timings.map((t) => t.worker);
  console.log(`level ${level} by ${by}: ${record.player_total} to ${record.computer_total} metres; the computer's reply in the page median ${Math.round(median(times))} ms, max ${Math.round(Math.max(...times))} ms (its choice alone: max ${Math.round(Math.max(...own))} ms)`);
  return times;
}

// Bad input in the middle of a match: each leaves the match as it was.
async function badInputs(state) {
  const taken = state.player.path[0];
  await page.click(`g.letter[data-letter="${taken}"] circle`);
  let message = await page.$eval('#message', (e) => e.textContent);
  check(message === "ERRORE, POSIZIONE GIA' USATA. RIPETI!", `a taken letter: the message is '${message}'`);
  check(JSON.stringify(await pageState()) === JSON.stringify(state), 'a taken letter changed the match');
  await page.keyboard.type('5');
  message = await page.$eval('#message', (e) => e.textContent);
  check(message.startsWith("ERRORE, IL CARATTERE USATO NON E' UNA LETTERA"), `a non-letter: the message is '${message}'`);
  check(JSON.stringify(await pageState()) === JSON.stringify(state), 'a non-letter changed the match');
  // A double click takes one letter, once.
  const letter = chooseLetter(state);
  await page.click(`g.letter[data-letter="${letter}"] circle`, { clickCount: 2 });
  const after = await waitForPerson(state.player.path.length);
  check(after.player.path === state.player.path + letter, `a double click on '${letter}': the path is ${after.player.path}`);
  check(after.computer.path.length === state.computer.path.length + 1 || after.result, 'a double click: the computer did not answer once');
}

let failuresSeen = 0;
function errorsSoFar(where) {
  check(errors.length === failuresSeen, `${where}: ${errors.slice(failuresSeen).join('; ')}`);
  failuresSeen = errors.length;
}

// The phone first: load, a level 1 match by clicks with the bad input, the screens.
await page.setViewport(PHONE);
const loadTimes = [];
loadTimes.push(await load());
await shot('phone-menu');
await noSideScroll('the phone, the menu');
const boardTimes = [];
const replies = [];
boardTimes.push(await startMatch(1, 1));
await leave();
replies.push(...await playMatch(1, 1, 'click', { name: 'phone-level1', badInput: true }));
await noSideScroll('the phone, the result');
errorsSoFar('phone, level 1 by clicks');

// Offline once loaded: the service worker hands the page and the game back.
await page.setOfflineMode(true);
await page.reload({ waitUntil: 'load' });
await page.waitForFunction(() => window.travolinde && window.travolinde.ready && window.travolinde.workerReady, { timeout: 10000 })
  .then(() => check(true, 'offline'), () => check(false, 'the page does not open offline once loaded'));
await page.setOfflineMode(false);
errorsSoFar('offline');

// A reload mid-match brings the same match back at the same position; it then plays on.
await startMatch(2, 1);
await page.keyboard.type(chooseLetter(await pageState()));
const beforeReload = await waitForPerson(0);
loadTimes.push(await load());
const afterReload = await waitForPerson(0);
check(afterReload && afterReload.player.path === beforeReload.player.path && afterReload.computer.path === beforeReload.computer.path,
  `after a reload the match is not where it was: ${beforeReload.player.path}/${beforeReload.computer.path} then ${afterReload && afterReload.player.path}/${afterReload && afterReload.computer.path}`);
await leave();
replies.push(...await playMatch(2, 3, 'type'));
errorsSoFar('reload mid-match');

// The help and the information screen.
await page.click('#again-yes');
await page.click('#show-help');
const helpParagraphs = await page.$$eval('#help-text p', (ps) => ps.length);
check(helpParagraphs >= 10, `the help shows ${helpParagraphs} paragraphs`);
await shot('phone-help');
await noSideScroll('the phone, the help');
await page.keyboard.press('Escape');
await page.click('#show-information');
const information = await page.$eval('#information-text', (e) => e.textContent);
check(information.includes('TRAVOLINDE') && information.includes('Versione:'), 'the information screen is not shown');
await page.keyboard.press('Escape');
errorsSoFar('help and information');

// The desktop: every level 1 to 7 by typing, with each opener.
await page.setViewport(DESKTOP);
loadTimes.push(await load());
for (let level = 1; level <= 7; level += 1) {
  replies.push(...await playMatch(level, level % 2 === 0 ? 2 : 1, level === 3 ? 'click' : 'type', { name: level === 7 ? 'desktop-level7' : null }));
  await page.click('#again-yes');
  errorsSoFar(`level ${level}`);
}
await noSideScroll('the desktop');

// The keyboard alone: Tab to a letter, Enter takes it; a letter typed with a button in focus
// still goes to the game.
await startMatch(1, 1);
await page.focus('#leave');
await page.keyboard.type('b');
let state = await waitForPerson(0);
check(state.player.path === 'B', `'b' typed on the menu button: the path is ${state.player.path}`);
await leave();
await startMatch(1, 1);
state = await pageState();
await page.evaluate(() => document.querySelector('g.letter').focus());
const focused = await page.evaluate(() => document.activeElement.dataset.letter);
await page.keyboard.press('Enter');
state = await waitForPerson(0);
check(state.player.path === focused, `Enter on the focused letter '${focused}': the path is ${state.player.path}`);
const labels = await page.$$eval('g.letter', (gs) => gs.map((g) => g.getAttribute('aria-label')));
check(labels.length === 26 && labels.every((l) => /^[A-Za-z], (libera|presa dal (giocatore|computer)), riga \d+, colonna \d+/.test(l)),
  `the letters' names: ${labels[0]}`);
await leave();
errorsSoFar('keyboard');

// MAESTRO on the phone, opened by the computer, with its memory sampled.
await page.setViewport(PHONE);
loadTimes.push(await load());
let memory = rendererMemory();
console.log(`the tab's largest renderer before the MAESTRO match: ${Math.round(memory / 1048576)} MB`);
const sampler = setInterval(() => { memory = Math.max(memory, rendererMemory()); }, 250);
const maestroReplies = await playMatch(8, 2, 'type', { name: 'phone-maestro', badInput: true });
clearInterval(sampler);
await page.click('#again-yes');
errorsSoFar('MAESTRO');

// The records against the native engine's reading of them.
const recordFile = join(out, 'records.jsonl');
writeFileSync(recordFile, records.join(''));
let arenaOk = true;
try {
  execFileSync(arena, ['--analyse', recordFile], { stdio: ['ignore', 'pipe', 'pipe'], timeout: 600000 });
} catch (error) {
  arenaOk = false;
  console.log(String(error.stderr));
}
check(arenaOk, `travolinde-arena --analyse refused the page's records (${recordFile})`);

await browser.close();
server.close();

const ms = (v) => `${Math.round(v)} ms`;
console.log(`load to a live menu: ${loadTimes.map(ms).join(', ')}; the board after "Gioca": ${boardTimes.map(ms).join(', ')}`);
console.log(`levels 1-7, the computer's reply in the page: median ${ms(median(replies))}, max ${ms(Math.max(...replies))} over ${replies.length} letters`);
console.log(`MAESTRO: median ${ms(median(maestroReplies))}, max ${ms(Math.max(...maestroReplies))} over ${maestroReplies.length} letters`);
console.log(`the tab's largest renderer during the MAESTRO match: ${Math.round(memory / 1048576)} MB`);
console.log(`screenshots and records in ${out}`);
const timed = [
  [Math.max(...loadTimes.slice(1)) + Math.max(...boardTimes) <= 1000, 'the board ready within 1 s of the load'],
  [Math.max(...replies) <= 50, 'a level 1-7 reply within 50 ms'],
  [Math.max(...maestroReplies) <= 3000, 'a MAESTRO letter within 3 s'],
  [memory <= 300 * 1048576, "the tab's memory within 300 MB"],
];
for (const [ok, what] of timed) {
  if (!ok) console.log(`${enforceTimes ? 'FAIL' : 'over budget (not enforced)'}: ${what}`);
  if (enforceTimes) check(ok, what);
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
