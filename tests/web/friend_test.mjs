// SPDX-License-Identifier: GPL-3.0-or-later
// "Gioca con un amico" in headless Chromium: two pages play one whole match through the real
// travolinde-server by the link, one of them at phone size with touch; each sees the other's
// letter, a reload in mid-match comes back to the same position, both end with the same
// totals, worked out here from the deal and the letters, and the record the page downloads is
// read by travolinde-arena --analyse. On SQLite, and on PostgreSQL when TRAVOLINDE_PG is set.
// A page served by a plain static host (no server) does not offer the choice.
//
//   node tests/web/friend_test.mjs SITE OUT NATIVE_BUILD
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [site, out, native] = process.argv.slice(2).map((a) => resolve(a));
if (!site || !out || !native) {
  console.error('usage: node tests/web/friend_test.mjs SITE OUT NATIVE_BUILD');
  process.exit(2);
}
process.env.TRAVOLINDE_SERVER ??= join(native, 'travolinde-server');
const { startServer, stopServer, totalsOf } = await import('../server/lib.mjs');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: join(out, 'profile'),
  // An Italian browser: the page's Italian texts are the ones read here.
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-quic', '--no-first-run', '--lang=it-IT', '--accept-lang=it-IT,it',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DESK = { width: 1280, height: 800 };
let failures = 0;
const errors = [];

function check(ok, what) {
  if (ok) console.log(`ok: ${what}`);
  else {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
}

async function newPage(viewport) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
  page.on('console', (message) => {
    // A WebSocket refused while a server restarts is the browser's own line, not the page's.
    if (message.type() === 'error' && !/WebSocket|Failed to load resource/.test(message.text())) errors.push(`console: ${message.text()}`);
  });
  return page;
}

const stateOf = (page) => page.evaluate(() => {
  const t = window.travolinde;
  return t.state && { ...t.state, letters: t.state.letters.map(([r, c]) => [r, c]), order: t.app.match && t.app.match.letters };
});

// This page's turn, with `count` letters on the board, or the end.
async function waitTurn(page, count, timeout = 15000) {
  try {
    await page.waitForFunction((n) => {
      const t = window.travolinde;
      const s = t.state;
      return s && t.app.match && t.app.match.letters.length === n && !t.app.busy && (s.result || (s.next && s.next.side === 'player'));
    }, { timeout }, count);
  } catch (error) {
    const seen = await page.evaluate(() => JSON.stringify({ busy: window.travolinde.app.busy, letters: window.travolinde.app.match && window.travolinde.app.match.letters, friend: window.travolinde.app.friend, message: window.travolinde.app.message }));
    throw new Error(`${error.message}: waiting for ${count} letters: ${seen}`);
  }
}

// Letters seen by `page` at `count`.
const seenAt = (page, count, timeout = 15000) => page.waitForFunction(
  (n) => window.travolinde.app.match && window.travolinde.app.match.letters.length >= n && window.travolinde.state, { timeout }, count,
);

async function playOneMatch(label, storeArgs, starts) {
  let server = await startServer(['--store', ...storeArgs, '--site', site]);
  const origin = `http://127.0.0.1:${server.port}/`;
  const host = await newPage(DESK);
  const guest = await newPage(PHONE);
  try {
    await host.goto(origin, { waitUntil: 'load' });
    await host.waitForFunction(() => window.travolinde.ready, { timeout: 20000 });
    await host.click('#friend');
    await host.waitForSelector('#friend-starts:not([hidden])', { timeout: 10000 });
    check(!(await host.$eval('#friend', (b) => b.disabled)), `${label}: the choice is offered beside a server`);
    await host.click(`#friend-${starts}`);
    await host.waitForFunction(() => document.querySelector('#friend-link') && document.querySelector('#friend-link').value.includes('#join='), { timeout: 15000 });
    const link = await host.$eval('#friend-link', (input) => input.value);
    check(/#join=[0-9a-f]{32}$/.test(link), `${label}: the page gives a link to send`);

    await guest.goto(link, { waitUntil: 'load' });
    await guest.waitForFunction(() => window.travolinde.state && window.travolinde.app.match && window.travolinde.app.match.mode === 'friend', { timeout: 20000 });
    check(!(await guest.evaluate(() => location.hash.includes('join'))), `${label}: the secret leaves the friend's address bar`);

    let count = 0;
    let reloaded = false;
    const pages = [host, guest];
    let seenEach = true;
    while (count < 26) {
      const states = await Promise.all(pages.map(stateOf));
      const mover = states[0].next && states[0].next.side === 'player' ? 0 : 1;
      const page = pages[mover];
      await waitTurn(page, count);
      const state = await stateOf(page);
      if (state.result) break;
      const free = state.letters.map((_, i) => String.fromCharCode(65 + i)).filter((l) => !state.order.includes(l));
      const letter = free[(count * 7) % free.length];
      if (mover === 1) {
        // The phone: a tap chooses (among the letters under the finger when several), the
        // confirm button takes.
        const at = await page.$eval(`#board g.letter[data-letter="${letter}"]`, (g) => {
          g.scrollIntoView({ block: 'center' });
          const r = g.querySelector('text').getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
        });
        await page.touchscreen.tap(at.x, at.y);
        const among = await page.$(`#candidates button[aria-label="Scegli la lettera ${letter}"]`);
        if (among) await among.tap();
        await page.waitForFunction((l) => window.travolinde.app.choice === l, { timeout: 5000 }, letter);
        await (await page.$('#take')).tap();
      } else {
        await page.keyboard.press(letter.toLowerCase());
      }
      count += 1;
      const other = pages[1 - mover];
      // Both pages on the new position before the next turn is read from either.
      await Promise.all(pages.map((p) => seenAt(p, count)));
      const seen = await stateOf(other);
      if (!seen.computer.path.endsWith(letter)) {
        seenEach = false;
        console.log(`  ${label}: letter ${count} ${letter} not on the other page: ${seen.computer.path}`);
      }
      if (count === 15) {
        // The server killed between two letters and started again: both pages come back by
        // themselves to the same position.
        server.child.kill('SIGKILL');
        await new Promise((done) => server.child.once('exit', done));
        await Promise.all(pages.map((p) => p.waitForFunction(() => !window.travolinde.app.friend.connected, { timeout: 10000 })));
        server = await startServer(['--store', ...storeArgs, '--site', site, '--port', String(server.port)]);
        await Promise.all(pages.map((p) => p.waitForFunction(() => window.travolinde.app.friend.connected, { timeout: 30000 })));
        const back = await Promise.all(pages.map(stateOf));
        check(back.every((st) => st.order.length === 15 && st.order === back[0].order), `${label}: both pages come back by themselves after the server is killed and started again`);
      }
      if (count === 9 && !reloaded) {
        reloaded = true;
        const before = await stateOf(guest);
        await guest.reload({ waitUntil: 'load' });
        await seenAt(guest, 9, 20000);
        const after = await stateOf(guest);
        check(after.player.path === before.player.path && after.computer.path === before.computer.path
          && after.player.total === before.player.total && after.computer.total === before.computer.total,
        `${label}: a reload in mid-match comes back to the same position (${before.player.path}/${before.computer.path} -> ${after.player.path}/${after.computer.path})`);
      }
    }
    check(seenEach, `${label}: each page sees the other's letter as soon as it is taken`);
    await Promise.all(pages.map((page) => page.waitForFunction(() => window.travolinde.state && window.travolinde.state.result && window.travolinde.analysis, { timeout: 30000 })));
    const [a, b] = await Promise.all(pages.map(stateOf));
    // The host holds the server's "player" seat: its sides are the server's.
    const expected = totalsOf(a.letters, a.opener, a.order);
    check(a.order.length === 26 && a.order === b.order, `${label}: both pages hold the same 26 letters`);
    check(a.player.total === expected.player && a.computer.total === expected.computer
      && b.player.total === expected.computer && b.computer.total === expected.player,
    `${label}: the same totals on both pages, as worked out from the letters (${expected.player}, ${expected.computer})`);
    const results = await Promise.all(pages.map((page) => page.$eval('#result-text', (p) => p.textContent)));
    const mirrored = { player: 'computer', computer: 'player', draw: 'draw' };
    check(b.result === mirrored[a.result] && results.every((t) => t.length > 0), `${label}: the same result seen from each side: ${results.join(' / ')}`);
    const tables = await Promise.all(pages.map((page) => page.$$eval('#analysis table tbody tr', (rows) => rows.length)));
    check(tables.every((n) => n === 13), `${label}: each page shows the analysis of its own 13 letters (${tables})`);
    // The metres lost are over the rated letters only, and the unrated are counted beside them.
    const lostLines = await Promise.all(pages.map((page) => page.$eval('#analysis', (section) => {
      const unrated = [...section.querySelectorAll('tbody tr')].filter((row) => row.textContent.includes('NON VALUTATA')).length;
      const line = [...section.querySelectorAll('p')].map((p) => p.textContent).find((t) => t.startsWith('METRI PERSI')) || '';
      return { unrated, line };
    })));
    check(lostLines.every(({ unrated, line }) => (unrated === 13
      ? line === 'METRI PERSI: NESSUNA LETTERA VALUTATA (NON VALUTATE: 13)'
      : new RegExp(`^METRI PERSI NELLE LETTERE VALUTATE: \\d+ \\(NON VALUTATE: ${unrated}\\)$`).test(line))),
    `${label}: the metres lost said with the letters not rated beside them: ${lostLines.map((l) => l.line).join(' / ')}`);
    // The record as the download gives it, read by the arena.
    const line = await host.evaluate(async () => {
      window.travolinde.record = null;
      document.getElementById('download').click();
      for (let k = 0; k < 100 && !window.travolinde.record; k += 1) await new Promise((r) => setTimeout(r, 50));
      return window.travolinde.record;
    });
    const file = join(out, `${label}.jsonl`);
    writeFileSync(file, `${line}\n`);
    let analysed = '';
    try {
      analysed = execFileSync(join(native, 'travolinde-arena'), ['--analyse', file], { encoding: 'utf8' });
    } catch (error) {
      analysed = `failed: ${error.stderr || error.message}`;
    }
    const record = JSON.parse(line || '{}');
    check(record.letters === a.order && record.opponent === 'person' && !analysed.startsWith('failed'),
      `${label}: the record downloaded holds the match and travolinde-arena --analyse reads it`);
  } finally {
    await host.close();
    await guest.close();
    await stopServer(server);
  }
}

// A plain static host: no /health, no WebSocket.
async function staticHost() {
  const { server, origin } = await serveSite(site);
  const page = await newPage(PHONE);
  try {
    await page.goto(origin, { waitUntil: 'load' });
    await page.waitForFunction(() => window.travolinde.ready, { timeout: 20000 });
    await page.click('#friend');
    await page.waitForFunction(() => window.travolinde.app.friend.available === false, { timeout: 20000 });
    const [disabled, note] = await Promise.all([page.$eval('#friend', (b) => b.disabled), page.$eval('#friend-note', (p) => (p.hidden ? '' : p.textContent))]);
    check(disabled && /SERVER NON RAGGIUNGIBILE/.test(note), `without a server the choice says so and is not offered: '${note}'`);
  } finally {
    await page.close();
    server.close();
  }
}

// An English page beside a server: "Gioca con un amico" opens its choices in view on a
// desktop; a letter asked for with the server gone is refused in English, by the error's
// code, whatever words the page's connection carries.
async function englishError() {
  const dir = join(out, 'english');
  mkdirSync(dir, { recursive: true });
  const server = await startServer(['--store', join(dir, 'friend.sqlite'), '--site', site]);
  const page = await newPage(DESK);
  try {
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, 'languages', { get: () => ['en-GB', 'en'] });
    });
    await page.goto(`http://127.0.0.1:${server.port}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.travolinde.ready, { timeout: 20000 });
    // Below the fold at first: the choices come into view when asked for.
    await page.evaluate(() => document.getElementById('friend').click());
    await page.waitForSelector('#friend-starts:not([hidden])', { timeout: 10000 });
    const shown = await page.$eval('#friend-starts', (f) => { const r = f.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; });
    check(shown, 'the friend\'s choices come into view when "Play with a friend" opens them');
    await page.click('#friend-me');
    await page.waitForFunction(() => {
      const s = window.travolinde.state;
      return s && s.next && s.next.side === 'player' && window.travolinde.app.friend.connected && !window.travolinde.app.busy;
    }, { timeout: 15000 });
    server.child.kill('SIGKILL');
    await new Promise((done) => server.child.once('exit', done));
    await page.waitForFunction(() => !window.travolinde.app.friend.connected, { timeout: 10000 });
    await page.keyboard.press('a');
    await page.waitForFunction(() => window.travolinde.app.friend.error, { timeout: 5000 });
    const [message, english] = await page.evaluate(() => [document.getElementById('message').textContent, window.travolinde.texts.friend.errors.offline]);
    check(message === english && message !== '' && !/connessione|riprova/i.test(message), `the English page says the server's error in English: '${message}'`);
  } finally {
    await page.close();
    await stopServer(server).catch(() => {});
  }
}

try {
  await staticHost();
  await englishError();
  const dir = join(out, 'store');
  mkdirSync(dir, { recursive: true });
  await playOneMatch('sqlite', [join(dir, 'friend.sqlite')], 'them');
  if (process.env.TRAVOLINDE_PG) await playOneMatch('postgresql', [process.env.TRAVOLINDE_PG], 'me');
  else console.log('skip: PostgreSQL (TRAVOLINDE_PG not set; tests/server/with_postgres.sh sets it)');
} catch (error) {
  failures += 1;
  console.log(`FAIL: ${error.stack || error.message}`);
} finally {
  await browser.close();
}
check(errors.length === 0, `no error on the pages${errors.length ? `: ${errors.slice(0, 5).join(' | ')}` : ''}`);
console.log(failures ? `${failures} failed` : 'friend test passed');
process.exit(failures ? 1 : 0);
