// SPDX-License-Identifier: GPL-3.0-or-later
// The page's layout as a person sees it, in headless Chromium: upright at a phone's size the
// board turned a quarter and wide enough for a finger; a tap on a free letter's centre choosing
// that letter, the chooser only rarely; the letter taken the one shown; the leg's metres shown
// before a letter is taken and every total shown equal to the native engine's for the same
// letters; screenshots of the menu, a match under way and its end with the analysis, upright,
// sideways and on a desktop, light and dark, Italian and English, each checked for text boxes
// that overlap and letters covered; "Gioca" in view on the first load; a shared link opening
// its board with the level and the opener it was shared with.
//
//   node layout_test.mjs SITE_DIR OUT_DIR NATIVE_BUILD_DIR [SCREENSHOTS_DIR]
//
// NATIVE_BUILD_DIR holds travolinde-arena: its deals, and its reading of a record, which names
// the totals the engine gives the record's letters. LAYOUT_TEST_DEALS sets the deals of the
// tap count (20).

import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [siteArg, outArg, nativeArg, shotsArg] = process.argv.slice(2);
if (!siteArg || !outArg || !nativeArg) {
  console.error('usage: node layout_test.mjs SITE_DIR OUT_DIR NATIVE_BUILD_DIR [SCREENSHOTS_DIR]');
  process.exit(2);
}
const site = resolve(siteArg);
const out = resolve(outArg);
const arena = join(resolve(nativeArg), 'travolinde-arena');
const shots = resolve(shotsArg || join(out, 'screenshots'));
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
mkdirSync(shots, { recursive: true });
const DEALS = Number(process.env.LAYOUT_TEST_DEALS) || 20;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
  return ok;
}
const only = process.env.LAYOUT_TEST_ONLY ? process.env.LAYOUT_TEST_ONLY.split('|') : null;
async function part(name, body) {
  if (only && !only.some((o) => name.startsWith(o))) return;
  const before = failures;
  try {
    await body();
  } catch (error) {
    check(false, `${name}: ${error.stack || error}`);
  }
  console.log(`${failures === before ? 'ok  ' : 'FAIL'} ${name}`);
}

// ------------------------------------------------------------------ the native side

const codeText = (code) => code.toString(36).toUpperCase();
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

// The engine's totals for each of `positions` ({cells, opener, letters} in the order taken):
// the arena reads a record whose totals are wrong on purpose and names the right ones.
let asked = 0;
function nativeTotals(positions) {
  if (!positions.length) return [];
  const file = join(out, `totals-${asked++}.jsonl`);
  writeFileSync(file, positions.map(({ cells, opener, letters }) => JSON.stringify({
    format: 1, level: 1, opponent: 'random', opener, cells, letters, player_total: 99999, computer_total: 99999, result: 'draw',
  })).join('\n') + '\n');
  const run = spawnSync(arena, ['--analyse', file, '--csv'], { encoding: 'utf8', timeout: 300000,
    env: { ...process.env, LANGUAGE: '', LC_ALL: 'C', LANG: 'C' } });
  const totals = new Array(positions.length).fill(null);
  for (const match of run.stderr.matchAll(/riga (\d+): i totali non sono quelli delle lettere \((\d+) e (\d+)\)/g)) {
    totals[Number(match[1]) - 1] = [Number(match[2]), Number(match[3])];
  }
  if (totals.includes(null)) throw new Error(`the arena did not read every position: ${run.stderr.slice(0, 400)}`);
  return totals;
}

// ------------------------------------------------------------------ the browser

const { server, origin } = await serveSite(site);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const UPRIGHT = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const SMALL = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const SIDEWAYS = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 };
const errors = [];

// A person of their own (nothing kept), reading `language` first, with the scheme asked.
async function newPage(viewport, { language = 'it', scheme = 'light' } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  const list = language === 'en' ? ['en-GB', 'en'] : ['it-IT', 'it'];
  await page.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, 'languages', { get: () => l });
    Object.defineProperty(navigator, 'language', { get: () => l[0] });
  }, list);
  page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.done = () => context.close();
  return page;
}

async function ready(page) {
  await page.waitForFunction(() => window.travolinde && window.travolinde.ready, { timeout: 20000 });
}

// The person's turn with their path longer than `shorter`, or the end.
async function waitForPerson(page, shorter = -1, timeout = 30000) {
  await page.waitForFunction((n) => {
    const s = window.travolinde.state;
    return s && !window.travolinde.app.busy && (s.result || (s.next && s.next.side === 'player' && s.player.path.length > n));
  }, { timeout }, shorter);
  return page.evaluate(() => window.travolinde.state);
}

async function startFromMenu(page, level, opener) {
  await page.click(`input[name=level][value="${level}"]`);
  await page.click(`input[name=opener][value="${opener}"]`);
  await page.click('#play');
  return waitForPerson(page);
}

const freeLetters = (state) => state.free.map((m, i) => (m === null ? null : String.fromCharCode(65 + i))).filter(Boolean);

// Letters by key until the path holds `until` letters or the match ends.
async function typeLetters(page, state, until = 99) {
  while (!state.result && state.player.path.length < until) {
    const free = freeLetters(state);
    const before = state.player.path.length;
    await page.keyboard.type(free[(state.turn * 5) % free.length].toLowerCase());
    state = await waitForPerson(page, before, 60000);
  }
  return state;
}

// A letter's centre on the screen, in CSS pixels.
async function letterPoint(page, upper) {
  return page.$eval(`g.letter[data-letter="${upper}"] .hit`, (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

// A tap, then what the page made of it once drawn: the chosen letter or the letters offered.
async function tap(page, point) {
  await page.evaluate(() => { window.travolinde.app.choice = null; window.travolinde.app.candidates = []; });
  await page.touchscreen.tap(point.x, point.y);
  await page.waitForFunction(() => window.travolinde.app.choice || window.travolinde.app.candidates.length || window.travolinde.app.busy,
    { timeout: 3000 }).catch(() => {});
  return page.evaluate(() => ({
    choice: window.travolinde.app.choice,
    offered: [...window.travolinde.app.candidates],
    shown: document.getElementById('chosen-letter').textContent,
    text: document.getElementById('chosen-text').textContent,
    visible: !document.getElementById('choice').hidden,
  }));
}

const number = (text) => Number((/(\d+)\D*$/.exec(text) || [])[1]);

// ------------------------------------------------------------------ what overlaps

// Every visible text box of the page (clipped by the boxes that scroll it) and every letter of
// the board: text boxes of two texts that overlap, letters whose glyphs overlap, a letter whose
// centre is under something else, a disc drawn over a glyph.
async function overlaps(page) {
  return page.evaluate(() => {
    const found = [];
    const clip = (el, r) => {
      let box = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      for (let a = el.parentElement; a && a !== document.documentElement; a = a.parentElement) {
        const style = getComputedStyle(a);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const c = a.getBoundingClientRect();
        box = { left: Math.max(box.left, c.left), top: Math.max(box.top, c.top), right: Math.min(box.right, c.right), bottom: Math.min(box.bottom, c.bottom) };
      }
      return box.right - box.left > 0.5 && box.bottom - box.top > 0.5 ? box : null;
    };
    const boxes = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(), k = 0; node; node = walker.nextNode(), k += 1) {
      const el = node.parentElement;
      if (!node.textContent.trim() || el.closest('svg, .unseen, dialog:not([open])')) continue;
      const style = getComputedStyle(el);
      if (style.visibility !== 'visible' || !el.getClientRects().length) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const r of range.getClientRects()) {
        const box = clip(el, r);
        if (box) boxes.push({ k, text: node.textContent.trim().slice(0, 40), box });
      }
    }
    const cross = (a, b, slack) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > slack && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack;
    for (let i = 0; i < boxes.length; i += 1) {
      for (let j = i + 1; j < boxes.length; j += 1) {
        if (boxes[i].k !== boxes[j].k && cross(boxes[i].box, boxes[j].box, 1)) found.push(`'${boxes[i].text}' over '${boxes[j].text}'`);
      }
    }
    const board = document.getElementById('board');
    if (board && board.getClientRects().length && !document.getElementById('game').hidden) {
      const letters = [...board.querySelectorAll('g.letter')];
      const glyphs = letters.map((g) => g.querySelector('text').getBoundingClientRect());
      for (let i = 0; i < glyphs.length; i += 1) {
        for (let j = i + 1; j < glyphs.length; j += 1) {
          if (cross(glyphs[i], glyphs[j], 0.5)) found.push(`letter ${letters[i].dataset.letter} over ${letters[j].dataset.letter} (${[glyphs[i], glyphs[j]].map((r) => [r.left, r.top, r.right, r.bottom].map(Math.round).join(',')).join(' / ')})`);
        }
        const r = glyphs[i];
        const [x, y] = [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
        if (x >= 0 && y >= 0 && x < innerWidth && y < innerHeight) {
          const top = document.elementFromPoint(x, y);
          if (!top || top.closest('g.letter') !== letters[i]) found.push(`letter ${letters[i].dataset.letter} under ${top ? top.tagName + '#' + top.id : 'nothing'}`);
        }
        for (const box of boxes) if (cross(r, box.box, 0.5)) found.push(`letter ${letters[i].dataset.letter} under '${box.text}'`);
      }
      const order = [...board.children];
      const discs = order.findIndex((c) => c.classList.contains('discs'));
      const firstLetter = order.findIndex((c) => c.classList.contains('letter'));
      if (discs < 0 || discs > firstLetter) found.push('a disc drawn over a letter');
    }
    return found;
  });
}

// ------------------------------------------------------------------ upright

await part('upright at phone size the board is turned, its cells wide enough, the status under it', async () => {
  for (const viewport of [UPRIGHT, SMALL]) {
    const page = await newPage(viewport);
    const code = 123456;
    await page.goto(`${origin}?tavola=${codeText(code)}&livello=1&inizia=1`);
    await ready(page);
    let state = await startFromMenu(page, 1, 1);
    state = await typeLetters(page, state, 2);
    const seen = await page.evaluate(() => {
      const board = document.getElementById('board');
      const [, , width, height] = board.getAttribute('viewBox').split(' ').map(Number);
      const rect = board.getBoundingClientRect();
      const at = (id) => document.getElementById(id).getBoundingClientRect();
      return {
        upright: board.dataset.upright, width, height, cell: board.getScreenCTM().a, rect: { left: rect.left, right: rect.right },
        bottoms: ['turn', 'totals', 'player-path', 'computer-path'].map((id) => at(id).bottom), scrolled: scrollY,
        centres: [...board.querySelectorAll('g.letter .hit')].map((c) => { const r = c.getBoundingClientRect(); return [(r.left + r.right) / 2, (r.top + r.bottom) / 2]; }),
      };
    });
    const name = `${viewport.width}x${viewport.height}`;
    check(seen.upright === 'true' && seen.height > seen.width, `${name}: the board is not turned (${JSON.stringify(seen).slice(0, 120)})`);
    console.log(`  ${name}: a board cell is ${seen.cell.toFixed(2)} CSS px`);
    check(seen.cell >= 14, `${name}: a board cell is ${seen.cell.toFixed(2)} CSS px, under 14`);
    check(seen.rect.left >= -0.5 && seen.rect.right <= viewport.width + 0.5 && seen.rect.right - seen.rect.left >= viewport.width * 0.97,
      `${name}: the board is not the screen's width: ${JSON.stringify(seen.rect)}`);
    // A quarter turn clockwise: down the screen is along the deal's row, leftwards down its rows.
    const [x0, y0] = seen.centres[0];
    const [r0, c0] = state.letters[0];
    const off = state.letters.map(([r, c], i) => Math.max(Math.abs((seen.centres[i][0] - x0) / seen.cell + (r - r0)), Math.abs((seen.centres[i][1] - y0) / seen.cell - (c - c0))));
    check(Math.max(...off) < 0.05, `${name}: the letters are not where a quarter turn puts them (off by ${Math.max(...off).toFixed(2)} cells)`);
    if (viewport === UPRIGHT) {
      check(seen.scrolled === 0 && Math.max(...seen.bottoms) <= viewport.height, `${name}: the turn, the totals and the paths are not in view under the board: ${seen.bottoms.map(Math.round)}`);
    }
    await page.done();
  }
});

await part('a tap on a free letter chooses it, the leg shown is the engine\'s, the letter taken the one shown', async () => {
  for (const viewport of [UPRIGHT, SMALL]) {
    const name = `${viewport.width}x${viewport.height}`;
    const page = await newPage(viewport);
    let taps = 0;
    let offers = 0;
    const wrong = [];
    const legs = []; // { cells, opener, before, letters, upper, shown, total }
    const totals = [];
    for (let d = 0; d < DEALS; d += 1) {
      const code = 1000 + d * 7919;
      await page.goto(`${origin}?tavola=${codeText(code)}&livello=1&inizia=1`);
      await ready(page);
      await page.tap('#play');
      let state = await waitForPerson(page);
      const cells = state.letters.map(([r, c]) => [r, c]);
      // The start letter, by two taps: the first chooses, the second takes.
      const start = freeLetters(state)[d % 26];
      const point = await letterPoint(page, start);
      const first = await tap(page, point);
      taps += 1;
      if (first.offered.length) offers += 1;
      check(first.choice === start && first.shown === start && first.visible, `${name} deal ${code}: a tap on ${start} chose ${first.choice} [${first.offered}]`);
      await page.touchscreen.tap(point.x, point.y);
      state = await waitForPerson(page, 0);
      check(state.player.path === start, `${name} deal ${code}: the second tap on ${start} took '${state.player.path}'`);
      // Every free letter once: chosen at once, named with its leg's metres.
      for (const upper of freeLetters(state)) {
        const seen = await tap(page, await letterPoint(page, upper));
        taps += 1;
        if (seen.offered.length) offers += 1;
        if (seen.offered.length ? !seen.offered.includes(upper) : seen.choice !== upper || seen.shown !== upper) wrong.push(`${upper}->${seen.choice || seen.offered}`);
        if (seen.choice === upper) legs.push({ cells, opener: state.opener, letters: state.order + upper, upper, shown: number(seen.text), total: state.player.total, code });
      }
      const shownTotals = await page.evaluate(() => ['player-total', 'computer-total'].map((id) => document.getElementById(id).textContent));
      totals.push({ cells, opener: state.opener, letters: state.order, shown: shownTotals.map(number) });
      // The letter shown is the letter taken, through the button.
      const last = freeLetters(state)[0];
      await tap(page, await letterPoint(page, last));
      const shown = await page.$eval('#chosen-letter', (e) => e.textContent);
      await page.tap('#take');
      state = await waitForPerson(page, 1);
      check(state.player.path.endsWith(shown) && shown === last, `${name} deal ${code}: ${shown} shown, ${state.player.path} taken`);
    }
    const share = offers / taps;
    console.log(`  ${name}: the chooser opened on ${offers} of ${taps} taps on a letter's centre (${(share * 100).toFixed(1)}%) over ${DEALS} deals, load ${load()}`);
    check(share <= 0.05, `${name}: the chooser opened on ${offers} of ${taps} taps`);
    check(wrong.length === 0, `${name}: a tap on a letter's centre chose another: ${wrong.slice(0, 10)}`);
    // The metres shown before taking each letter: the engine's total after it, less the one before.
    const native = nativeTotals(legs);
    const off = legs.filter((leg, i) => native[i][0] - leg.total !== leg.shown).map((leg, i) => `${leg.code}:${leg.upper} shown ${leg.shown}`);
    check(legs.length >= taps * 0.9 && off.length === 0, `${name}: ${legs.length} legs, shown unlike the engine's: ${off.slice(0, 8)}`);
    const nativeNow = nativeTotals(totals);
    const offTotals = totals.filter((t, i) => t.shown.join() !== nativeNow[i].join()).map((t) => `${t.letters}: ${t.shown}`);
    check(offTotals.length === 0, `${name}: totals shown unlike the engine's: ${offTotals.slice(0, 5)}`);
    await page.done();
  }
});

// ------------------------------------------------------------------ screenshots

await part('screenshots at the menu, under way and at the end: nothing overlaps, every total the engine\'s', async () => {
  const views = [['upright', UPRIGHT], ['sideways', SIDEWAYS], ['desktop', DESKTOP]];
  const ends = [];
  for (const [view, viewport] of views) {
    for (const scheme of ['light', 'dark']) {
      for (const language of ['it', 'en']) {
        const page = await newPage(viewport, { language, scheme });
        const name = `${view}-${scheme}-${language}`;
        const look = async (step) => {
          await page.screenshot({ path: join(shots, `${name}-${step}.png`) });
          const found = await overlaps(page);
          check(found.length === 0, `${name} ${step}: ${found.slice(0, 6).join('; ')}`);
        };
        await page.goto(origin);
        await ready(page);
        check(await page.evaluate((l) => document.documentElement.lang === l, language), `${name}: the page is not in ${language}`);
        await look('menu');
        const code = 4242 + ends.length;
        await page.goto(`${origin}?tavola=${codeText(code)}`);
        await ready(page);
        let state = await startFromMenu(page, 1, 1);
        state = await typeLetters(page, state, 4);
        await look('mid');
        state = await typeLetters(page, state);
        await page.waitForFunction(() => document.querySelector('#analysis .worst-line'), { timeout: 60000 });
        const row = await page.$('#analysis .row-button');
        if (row) {
          await row.click();
          // The row's board and its explanation in view together.
          const both = await page.evaluate(() => {
            const inView = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return r.top >= -1 && r.bottom <= innerHeight + 1; };
            return inView('shown-text') && document.getElementById('shown-text').textContent !== '' && [...document.querySelectorAll('g.letter.shown-taken')].some((g) => {
              const r = g.getBoundingClientRect();
              return r.top >= 0 && r.bottom <= innerHeight;
            });
          });
          check(both, `${name}: an analysis row's board and explanation are not in view together`);
        }
        await look('end');
        ends.push({ cells: state.letters.map(([r, c]) => [r, c]), opener: state.opener, letters: state.order, name,
          shown: await page.evaluate(() => [document.getElementById('player-total').textContent, document.getElementById('computer-total').textContent].map((t) => Number((/(\d+)\D*$/.exec(t) || [])[1]))) });
        // What a button opens comes into view: a rematch's board, not the old result.
        await page.click('#rematch');
        await page.waitForFunction(() => { const s = window.travolinde.state; return s && !s.result && s.order === ''; }, { timeout: 10000 });
        const top = await page.$eval('#board', (b) => b.getBoundingClientRect().top);
        check(top >= 0 && top < viewport.height / 2, `${name}: after "Rivincita" the board is at ${Math.round(top)}`);
        await page.done();
      }
    }
  }
  const native = nativeTotals(ends);
  const off = ends.filter((e, i) => e.shown.join() !== native[i].join()).map((e) => `${e.name}: ${e.shown}`);
  check(off.length === 0, `the totals at the end unlike the engine's: ${off}`);
  console.log(`  screenshots: ${shots}/{upright,sideways,desktop}-{light,dark}-{it,en}-{menu,mid,end}.png`);
});

// ------------------------------------------------------------------ the menu and a shared link

await part('"Gioca" in view on the first load, with a shared board\'s note too', async () => {
  for (const viewport of [UPRIGHT, SMALL]) {
    for (const query of ['', `?tavola=${codeText(99999)}&livello=5&inizia=2`]) {
      const page = await newPage(viewport);
      await page.goto(origin + query);
      await ready(page);
      const bottom = await page.$eval('#play', (b) => b.getBoundingClientRect().bottom);
      check(bottom <= viewport.height, `${viewport.width}x${viewport.height}${query}: "Gioca" ends at ${Math.round(bottom)}`);
      await page.done();
    }
  }
});

await part('a shared link opens its board in base 36 with the level and the opener it was shared with', async () => {
  // A code of more than one digit in base 36, whose decimal reads as another board.
  const code = 123456;
  const page = await newPage(UPRIGHT);
  await page.goto(`${origin}?tavola=${codeText(code)}`);
  await ready(page);
  let state = await startFromMenu(page, 3, 2);
  check(state.opener === 'computer' && state.level === 3, `the match began at level ${state.level}, ${state.opener} opening`);
  state = await typeLetters(page, state);
  await page.evaluate(() => { navigator.share = undefined; });
  await page.tap('#share');
  await page.waitForFunction(() => window.travolinde.lastShare, { timeout: 5000 });
  const { text, url } = await page.evaluate(() => window.travolinde.lastShare);
  const params = new URL(url).searchParams;
  check(params.get('tavola') === codeText(code), `the link names the board '${params.get('tavola')}', not ${codeText(code)}`);
  check(/livello MEDIO/.test(text), `the shared text: '${text}'`);
  await page.done();
  // The link in another browser: the note names the board and the level; "Gioca" plays them.
  const other = await newPage(UPRIGHT);
  await other.goto(url);
  await ready(other);
  const menu = await other.evaluate(() => ({
    note: document.getElementById('link-note').textContent,
    level: document.querySelector('input[name=level]:checked')?.value,
    opener: document.querySelector('input[name=opener]:checked')?.value,
  }));
  check(menu.level === '3' && menu.opener === '2' && menu.note.includes('MEDIO') && menu.note.includes(codeText(code)), `the link's menu: ${JSON.stringify(menu)}`);
  await other.tap('#play');
  const opened = await waitForPerson(other);
  check(opened.level === 3 && opened.opener === 'computer' && JSON.stringify(opened.letters.map(([r, c]) => [r, c])) === JSON.stringify(nativeDeal(code)),
    `the link opened level ${opened.level}, ${opened.opener} opening, ${JSON.stringify(opened.letters.slice(0, 2))}`);
  await other.done();
});

check(errors.length === 0, `errors in the browser: ${errors.slice(0, 5).join('; ')}`);
await browser.close();
server.close();
console.log(failures === 0 ? 'layout test passed' : `layout test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
