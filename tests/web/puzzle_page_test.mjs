// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzles on the page, at phone size in headless Chromium: the puzzle of the day is one per
// local date whatever the clock and the zone; its answer and every letter's cost are the native
// program's (travolinde --problema --data DATE on a pipe, its printed costs read as they are);
// a wrong answer is told its exact cost; the streak; the share text carries no letter; the
// puzzles of one's own match come from its analysis. The time from asking to a drawn puzzle is
// printed (a budget of 300 ms, not enforced on a shared machine).
//
//   node puzzle_page_test.mjs SITE OUT NATIVE_BUILD
import { mkdirSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [site, outArg, nativeArg] = process.argv.slice(2);
if (!site || !outArg || !nativeArg) {
  process.stderr.write('usage: node puzzle_page_test.mjs SITE OUT NATIVE_BUILD\n');
  process.exit(2);
}
const out = resolve(outArg);
const native = resolve(nativeArg);
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log(`  FAIL ${what}`);
  }
}
async function part(name, body) {
  console.log(`-- ${name}`);
  try {
    await body();
  } catch (error) {
    failures += 1;
    console.log(`  FAIL ${name}: ${error.stack || error}`);
  }
}

// The native program's puzzle of a date: the letter a wrong answer is told, the best letters
// and every free letter's cost, as its screen prints them after a letter.
const nativeCache = new Map();
function nativePuzzle(date, wrong) {
  const key = `${date}:${wrong}`;
  if (nativeCache.has(key)) return nativeCache.get(key);
  const text = execFileSync(join(native, 'travolinde'), ['--problema', '--data', date],
    { input: `${wrong}\n\n\n0\n\n`, encoding: 'utf8', timeout: 60000 });
  const costs = {};
  // The list may run on over the next lines, up to the perfect line.
  const lines = text.split('\n');
  const at = lines.findIndex((l) => l.includes('METRI PERSI DA OGNI LETTERA:'));
  if (at < 0) throw new Error(`no costs in the native screen of ${date}`);
  const end = lines.findIndex((l, k) => k > at && l.includes('IL GIOCO PERFETTO'));
  const pairs = [lines[at].split(':')[1], ...lines.slice(at + 1, end)].join(' ').trim().split(/\s+/);
  for (let k = 0; k < pairs.length; k += 2) costs[pairs[k]] = Number(pairs[k + 1]);
  const best = text.split('\n').find((l) => l.includes('LE LETTERE MIGLIORI')).split(':')[1].trim().split(/[ ,]+/).join('');
  const told = text.match(/LA (\w) COSTA (\d+) METRI/);
  const result = { costs, best, told: told ? { letter: told[1], metres: Number(told[2]) } : null, text };
  nativeCache.set(key, result);
  return result;
}

const { server, origin } = await serveSite(site);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', '--lang=it-IT', '--accept-lang=it-IT,it',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const errors = [];

// A page of its own browser context (nothing kept), its clock at `time` in `zone`.
async function newPage(zone = null, time = null) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  if (zone) await page.emulateTimezone(zone);
  if (time) {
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
  }
  await page.goto(origin);
  await page.waitForFunction(() => window.travolinde && window.travolinde.ready && window.travolinde.workerReady, { timeout: 30000 });
  return { page, context };
}

async function openDay(page) {
  await page.tap('#puzzle-day');
  await page.waitForFunction(() => window.travolinde.puzzle, { timeout: 30000 });
  return page.evaluate(() => window.travolinde.puzzle);
}

// A free letter's button on the board, tapped with a finger: chosen, then confirmed.
async function tapAndTake(page, letter) {
  const box = await page.$eval(`#board g.letter[data-letter="${letter}"] circle`, (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.touchscreen.tap(box.x, box.y);
  await page.waitForFunction(() => !document.getElementById('take').hidden, { timeout: 5000 });
  const chosen = await page.$eval('#chosen-letter', (e) => e.textContent);
  await page.tap('#take');
  await page.waitForFunction(() => window.travolinde.puzzle.attempt.done, { timeout: 5000 });
  return chosen;
}

const times = [];

await part('the puzzle of the day is one per local date, the native one', async () => {
  // 5 March 2027 in Tokyo and in New York: in UTC the 4th and the 5th; Rome past midnight is the 6th.
  const clocks = [['Asia/Tokyo', '2027-03-05T08:00:00+09:00'], ['America/New_York', '2027-03-05T20:00:00-05:00'], ['Europe/Rome', '2027-03-06T00:30:00+01:00']];
  const seen = [];
  for (const [zone, time] of clocks) {
    const { page, context } = await newPage(zone, time);
    const shown = await openDay(page);
    times.push(...await page.evaluate(() => window.travolinde.puzzleTimes));
    seen.push({ zone, date: shown.date, cells: JSON.stringify(shown.puzzle.cells), letters: shown.puzzle.letters, losses: shown.puzzle.losses, answers: shown.puzzle.answers });
    const title = await page.$eval('#puzzle-title', (e) => e.textContent);
    check(title.includes(shown.date), `the puzzle is named '${title}', not by its date ${shown.date}`);
    // The board drawn from the puzzle's position: the taken letters lower case.
    const drawn = await page.$$eval('#board g.letter text', (ts) => ts.map((t) => t.textContent).join(''));
    const expected = shown.puzzle.losses.map((l, i) => (l === null ? String.fromCharCode(97 + i) : String.fromCharCode(65 + i))).join('');
    check(drawn === expected, `the board shows ${drawn}, the puzzle's free letters are ${expected}`);
    check(await page.$eval('#board', (b) => b.dataset.upright) === 'true', 'the puzzle board is not upright on a phone');
    await context.close();
  }
  check(seen[0].date === '2027-03-05' && seen[1].date === '2027-03-05' && seen[2].date === '2027-03-06', `the dates asked: ${seen.map((s) => s.date)}`);
  check(seen[0].cells === seen[1].cells && seen[0].letters === seen[1].letters, 'one date, two puzzles in two zones');
  check(seen[2].cells !== seen[0].cells || seen[2].letters !== seen[0].letters, 'the 6th has the puzzle of the 5th');
  for (const s of [seen[0], seen[2]]) {
    const free = s.losses.map((l, i) => [String.fromCharCode(65 + i), l]).filter(([, l]) => l !== null);
    const nat = nativePuzzle(s.date, free[0][0]);
    const pageCosts = Object.fromEntries(free);
    check(JSON.stringify(Object.keys(pageCosts).sort()) === JSON.stringify(Object.keys(nat.costs).sort()), `${s.date}: free letters ${Object.keys(pageCosts)} against the native ${Object.keys(nat.costs)}`);
    for (const [letter, cost] of Object.entries(nat.costs)) check(pageCosts[letter] === cost, `${s.date}: ${letter} costs ${pageCosts[letter]} on the page, ${cost} natively`);
    check([...s.answers].sort().join('') === [...nat.best].sort().join(''), `${s.date}: answers ${s.answers}, natively ${nat.best}`);
  }
});

await part('a wrong answer told its exact cost, the best letters shown, the line played, the streak, the share', async () => {
  const { page, context } = await newPage('Europe/Rome', '2027-03-05T12:00:00+01:00');
  const shown = await openDay(page);
  const p = shown.puzzle;
  // The dearest letter: a wrong answer for sure.
  const worst = p.losses.map((l, i) => [String.fromCharCode(65 + i), l]).filter(([, l]) => l !== null).sort((a, b) => b[1] - a[1])[0][0];
  const nat = nativePuzzle('2027-03-05', worst);
  check(nat.told && nat.told.letter === worst, `the native program told ${JSON.stringify(nat.told)} for ${worst}`);
  const chosen = await tapAndTake(page, worst);
  check(chosen === worst, `the tap on ${worst} chose ${chosen}`);
  const verdict = await page.$eval('#puzzle-verdict', (e) => e.textContent);
  check(verdict.includes(`LA ${worst} COSTA ${nat.told.metres} METRI`), `the verdict '${verdict}' is not the native cost ${nat.told.metres} m of ${worst}`);
  const marked = await page.$$eval('#board .disc.shown-best', (ds) => ds.map((d) => d.dataset.letter).sort().join(''));
  check(marked === [...nat.best].sort().join(''), `the board marks ${marked}, the best letters are ${nat.best}`);
  // The perfect line, drawn a letter at a time: the first letter of the line is taken on the board.
  await page.waitForFunction((first) => document.querySelector(`#board g.letter[data-letter="${first}"] text`).textContent === first.toLowerCase(), { timeout: 5000 }, p.line[0]);
  const said = await page.evaluate(() => window.travolinde.said.slice(-1)[0]);
  check(said.includes(`${nat.told.metres} METRI`), `the screen reader was told '${said}'`);
  // The streak: a missed day is none.
  const streak = await page.evaluate(() => JSON.parse(localStorage.getItem('travolinde.puzzle-streak')));
  check(streak && streak.streak === 0 && streak.answered === '2027-03-05', `the streak after a miss: ${JSON.stringify(streak)}`);
  await page.evaluate(() => { navigator.share = undefined; });
  await page.tap('#puzzle-share');
  await page.waitForFunction(() => window.travolinde.puzzleShare, { timeout: 5000 });
  const text = await page.evaluate(() => window.travolinde.puzzleShare);
  check(text.includes('2027-03-05') && text.includes(String(nat.told.metres)), `the share text '${text}' lacks the date or the metres`);
  // No letter of the board in it, as a word of its own: the text names no answer.
  const letters = (text.match(/\b[A-Z]\b/g) || []);
  check(letters.length === 0, `the share text '${text}' names the letters ${letters}`);
  // A second answer is refused: the puzzle was answered.
  await page.keyboard.press(p.answers[0].toLowerCase());
  const message = await page.$eval('#message', (e) => e.textContent);
  check(message.length > 0 && (await page.evaluate(() => window.travolinde.puzzle.attempt.letter)) === worst, `a second letter was taken ('${message}')`);
  await page.screenshot({ path: join(out, 'puzzle-wrong-390x844.png') });
  // The next day, solved: the streak is 1; the day after, solved again: 2.
  for (const [day, want] of [['2027-03-06', 1], ['2027-03-07', 2]]) {
    await page.evaluate((d) => window.travolinde.app && document.getElementById('leave').click(), day);
    await page.waitForFunction(() => !document.getElementById('menu').hidden, { timeout: 5000 });
    // The day's puzzle asked as the menu's button asks it, for that date.
    const pz = await page.evaluate(async (d) => {
      const view = await import('./puzzle_view.js');
      view.askDay(d);
      return d;
    }, day);
    await page.waitForFunction((d) => window.travolinde.puzzle && window.travolinde.puzzle.date === d, { timeout: 30000 }, pz);
    const answer = await page.evaluate(() => window.travolinde.puzzle.puzzle.answers[0]);
    await page.keyboard.press(answer.toLowerCase());
    await page.waitForFunction(() => window.travolinde.puzzle.attempt.done, { timeout: 5000 });
    const v = await page.$eval('#puzzle-verdict', (e) => e.textContent);
    check(v.startsWith('GIUSTO'), `${day}: the answer ${answer} was told '${v}'`);
    const s = await page.evaluate(() => JSON.parse(localStorage.getItem('travolinde.puzzle-streak')));
    check(s.streak === want, `${day}: the streak is ${s.streak}, not ${want}`);
    if (want === 2) {
      await page.tap('#puzzle-share');
      await page.waitForFunction((d) => (window.travolinde.puzzleShare || '').includes(d), { timeout: 5000 }, day);
      const t = await page.evaluate(() => window.travolinde.puzzleShare);
      check(!/\b[A-Z]\b/.test(t), `the solved share text '${t}' names a letter`);
    }
  }
  await page.screenshot({ path: join(out, 'puzzle-solved-390x844.png') });
  // The 7th again: answered that day, it shows the letter given and its cost, and asks none.
  const given = await page.evaluate(() => window.travolinde.puzzle.attempt.letter);
  await page.$eval('#leave', (b) => b.click());
  await page.evaluate(async () => (await import('./puzzle_view.js')).askDay('2027-03-07'));
  await page.waitForFunction(() => window.travolinde.puzzle && window.travolinde.puzzle.date === '2027-03-07', { timeout: 30000 });
  const again = await page.evaluate(() => window.travolinde.puzzle.attempt);
  check(again.done && again.letter === given && again.loss === 0, `the 7th opened again: ${JSON.stringify({ done: again.done, letter: again.letter, loss: again.loss })}`);
  await page.$eval('#leave', (b) => b.click());
  await page.waitForFunction(() => !document.getElementById('menu').hidden, { timeout: 5000 });
  const rating = await page.$eval('#puzzle-rating', (e) => e.textContent);
  // The clock says the 5th, the streak's last day is the 7th: the menu shows the record.
  check(/RECORD 2\b/.test(rating), `the menu's streak: '${rating}'`);
  const history = await page.$eval('#puzzle-rating-history', (e) => e.textContent);
  check((history.match(/\d+/g) || []).length === 3, `the puzzles' rating history on the menu: '${history}'`);
  const ratings = await page.evaluate(() => JSON.parse(localStorage.getItem('travolinde.ratings')));
  check(ratings && ratings.puzzles.history.length === 3 && ratings.matches.history.length === 0, `the ratings after three puzzles: ${JSON.stringify(ratings && { p: ratings.puzzles.history.length, m: ratings.matches.history.length })}`);
  await context.close();
});

await part("a finished match moves the matches' rating; its costliest letters become puzzles", async () => {
  const { page, context } = await newPage();
  await page.tap('#play');
  // The person plays the nearest free letter each turn, by keys, until the end.
  for (let k = 0; k < 40; k += 1) {
    const s = await page.waitForFunction(() => {
      const t = window.travolinde;
      const st = t.state;
      if (!st) return null;
      if (st.result) return { over: true };
      if (st.next && st.next.side === 'player' && !t.app.busy) return { over: false, st };
      return null;
    }, { timeout: 60000 }).then((h) => h.jsonValue());
    if (s.over) break;
    const free = s.st.free.map((m, i) => [i, m]).filter(([, m]) => m !== null).sort((a, b) => a[1] - b[1]);
    await page.keyboard.press(String.fromCharCode(97 + free[0][0]));
    await page.waitForFunction((n) => window.travolinde.state.order.length > n, { timeout: 60000 }, s.st.order.length);
  }
  await page.waitForFunction(() => !document.getElementById('own-puzzles').hidden, { timeout: 120000 });
  const ratings = await page.evaluate(() => JSON.parse(localStorage.getItem('travolinde.ratings')));
  check(ratings && ratings.matches.history.length === 1, 'a match against level 1 did not move the rating');
  const analysis = await page.evaluate(() => window.travolinde.analysis);
  const order = await page.evaluate(() => window.travolinde.state.order);
  // By the analysis's own figures: the person's proven letters that lost metres, at 20 free
  // letters or fewer, the dearest first (the earlier among equals).
  const dearest = analysis.moves.map((m) => ({ ...m, at: order.indexOf(m.letter) }))
    .filter((m) => m.side === 'player' && m.proven && m.loss > 0 && 26 - m.at <= 20)
    .sort((a, b) => b.loss - a.loss || a.at - b.at);
  await page.tap('#own-puzzles');
  await page.waitForFunction(() => window.travolinde.puzzle && window.travolinde.puzzle.kind === 'own' || (document.getElementById('puzzle-turn').textContent.includes('NESSUNA')), { timeout: 120000 });
  const own = await page.evaluate(() => window.travolinde.puzzle);
  const list = await page.evaluate(async () => (await import('./puzzle_view.js')).puzzleList());
  check(list.length === Math.min(5, dearest.length), `${list.length} own puzzles, the analysis has ${dearest.length} costly letters`);
  list.forEach((pz, k) => {
    const want = dearest[k];
    check(pz.letters === order.slice(0, want.at), `own puzzle ${k + 1} is after ${pz.letters}, the analysis' dearest letter ${want.letter} after ${order.slice(0, want.at)}`);
    check(pz.losses[want.letter.charCodeAt(0) - 65] === want.loss, `own puzzle ${k + 1}: ${want.letter} costs ${pz.losses[want.letter.charCodeAt(0) - 65]} there, ${want.loss} by the analysis`);
  });
  if (own) {
    // The position is one after the person's letters of the match, the person to move.
    check(own.puzzle.mover === 'player', `an own puzzle with ${own.puzzle.mover} to move`);
    check(own.puzzle.source.kind === 'record', `an own puzzle from ${own.puzzle.source.kind}`);
    console.log(`  own puzzle at ${own.puzzle.free} free letters, the nearest ${own.puzzle.nearest} losing ${own.puzzle.losses[own.puzzle.nearest.charCodeAt(0) - 65]} m; ${list.length} in all`);
  } else {
    console.log('  no own puzzle in this match (none instructive)');
  }
  await context.close();
});

console.log(`time to a ready puzzle, three dates (ask -> drawn, 390x844): ${times.map((t) => t.ms.toFixed(0)).join(', ')} ms, of which the worker's ${times.map((t) => (t.worker ?? 0).toFixed(0)).join(', ')} ms (budget 300 ms; load ${execFileSync('uptime', { encoding: 'utf8' }).replace(/.*load average: /, '').trim()})`);
check(errors.length === 0, `errors on the page: ${errors.join('; ')}`);
await browser.close();
server.close();
if (failures) {
  console.log(`puzzle page: ${failures} failure(s)`);
  process.exit(1);
}
console.log('puzzle page: passed');
