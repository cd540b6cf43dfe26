// SPDX-License-Identifier: GPL-3.0-or-later
// The table's manners on the page, in headless Chromium beside the real travolinde-server:
// the friend opens the link (the creator is told), leaves and comes back (told); a third
// browser with the same link watches and cannot take a letter; the creator goes to the menu
// and back to the match from its list; the friend resigns (the result, the store's record,
// the other told); a rematch with the opener swapped; a name holding <script> shown as text;
// each seat one colour on both screens; two pages paired by "Gioca con chiunque" on one
// server, and on PostgreSQL across two servers. Every wait is for the page's own state
// (window.travolinde), never for a fixed time. On SQLite, and on PostgreSQL when
// TRAVOLINDE_PG is set (tests/server/with_postgres.sh).
//
//   node tests/web/table_page_test.mjs SITE OUT NATIVE_BUILD
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, out, native] = process.argv.slice(2).map((a) => resolve(a));
if (!site || !out || !native) {
  console.error('usage: node tests/web/table_page_test.mjs SITE OUT NATIVE_BUILD');
  process.exit(2);
}
process.env.TRAVOLINDE_SERVER ??= join(native, 'travolinde-server');
const { startServer, stopServer } = await import('../server/lib.mjs');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: join(out, 'profile'),
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-quic', '--no-first-run', '--lang=it-IT', '--accept-lang=it-IT,it',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DESK = { width: 1280, height: 800 };
const NAME = '<script>x</script>'; // 18 characters: within the 20 a name may hold
let failures = 0;
const errors = [];

function check(ok, what) {
  if (ok) console.log(`ok: ${what}`);
  else {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
}

// A browser of its own (its own storage), or another page of one already open.
async function newPage(viewport, context = null) {
  const page = await (context || await browser.createBrowserContext()).newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !/WebSocket|Failed to load resource/.test(message.text())) errors.push(`console: ${message.text()}`);
  });
  return page;
}

async function waitFor(page, what, fn, arg, timeout = 15000) {
  try {
    await page.waitForFunction(fn, { timeout }, arg);
  } catch (error) {
    const seen = await page.evaluate(() => JSON.stringify({ table: window.travolinde.app.table, friend: window.travolinde.app.friend, letters: window.travolinde.app.match && window.travolinde.app.match.letters, screen: window.travolinde.app.screen })).catch(() => '?');
    throw new Error(`${what}: ${error.message}: ${seen}`);
  }
}

const ready = (page) => waitFor(page, 'ready', () => window.travolinde.ready, undefined, 20000);
// The page's match drawn by its engine with `n` letters.
const drawnAt = (page, n, what) => waitFor(page, what, (k) => {
  const t = window.travolinde;
  const s = t.state;
  return t.app.screen === 'game' && t.app.match && t.app.match.mode === 'friend' && s && t.app.match.letters.length === k
    && s.player.path.length + s.computer.path.length === k;
}, n);
const text = (page, id) => page.$eval(`#${id}`, (e) => (e.hidden ? '' : e.textContent));
const letters = (page) => page.evaluate(() => window.travolinde.app.match.letters);

// The first free letter on the page's board, taken by its key.
async function takeOne(page) {
  const letter = await page.evaluate(() => {
    const s = window.travolinde.state;
    return s.free.map((f, i) => (f === null ? null : String.fromCharCode(65 + i))).find((l) => l);
  });
  await page.keyboard.press(letter.toLowerCase());
  return letter;
}

async function setName(page, name) {
  await page.click('#table-name', { clickCount: 3 });
  await page.type('#table-name', name);
}

// Each seat's colour as drawn on a page: the label of each seat in its own colour.
const colours = (page) => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#table-sides .side')].map((s) => [s.dataset.seat, getComputedStyle(s).color])));

function record(storeArgs, match) {
  const query = `select record from matches where id = '${match.replace(/'/g, '')}'`;
  try {
    if (storeArgs[0].startsWith('postgresql:')) return execFileSync('psql', [storeArgs[0], '-tAc', query], { encoding: 'utf8' }).trim();
    return execFileSync('sqlite3', [storeArgs[0], query], { encoding: 'utf8' }).trim();
  } catch (error) {
    return `failed: ${error.message}`;
  }
}

async function friendTable(label, storeArgs) {
  const server = await startServer(['--store', ...storeArgs, '--site', site, '--presence-grace', '1']);
  const origin = `http://127.0.0.1:${server.port}/`;
  const host = await newPage(DESK);
  const guestContext = await browser.createBrowserContext();
  let guest = await newPage(PHONE, guestContext);
  const watcher = await newPage(PHONE);
  try {
    await host.goto(origin, { waitUntil: 'load' });
    await ready(host);
    await setName(host, NAME);
    await host.click('#friend');
    await host.waitForSelector('#friend-starts:not([hidden])', { timeout: 10000 });
    await host.click('#friend-me');
    await host.waitForFunction(() => document.querySelector('#friend-link').value.includes('#join='), { timeout: 15000 });
    const link = await host.$eval('#friend-link', (input) => input.value);
    await drawnAt(host, 0, 'the creator\'s match');
    check(!(await host.$eval('#friend-box', (b) => b.hidden)), `${label}: the link is offered before the friend opens it`);

    await guest.goto(origin, { waitUntil: 'load' });
    await ready(guest);
    await setName(guest, 'Bruno');
    await guest.goto(link, { waitUntil: 'load' });
    await drawnAt(guest, 0, 'the friend\'s match');
    await waitFor(host, 'the creator told', () => {
      const p = window.travolinde.app.table.presence.computer;
      return p && p.here && p.event === 'joined';
    });
    const told = await text(host, 'table-presence');
    check(/^Bruno HA APERTO IL LINK/.test(told) && (await host.$eval('#friend-box', (b) => b.hidden)),
      `${label}: the creator sees the moment the link is opened, in place of the link: '${told}'`);
    // The name is text: shown as given, no element made of it.
    await waitFor(guest, 'the creator\'s name', (n) => [...document.querySelectorAll('#table-sides .side')].some((s) => s.textContent === n), NAME);
    const asText = await guest.evaluate(() => ({ scripts: document.querySelectorAll('#table script, #table-sides script').length, html: document.getElementById('table-sides').innerHTML }));
    check(asText.scripts === 0 && asText.html.includes('&lt;script&gt;x&lt;/script&gt;'), `${label}: a name holding <script> is shown as text: ${asText.html}`);
    const [hc, gc] = await Promise.all([colours(host), colours(guest)]);
    check(hc.player && hc.player === gc.player && hc.computer === gc.computer && hc.player !== hc.computer,
      `${label}: each seat the same colour on both screens (${JSON.stringify(hc)} / ${JSON.stringify(gc)})`);
    const mine = await host.$eval('#table-sides .side.player', (s) => s.textContent);
    check(mine === `TU (${NAME})`, `${label}: "tu" marks one's own side: '${mine}'`);
    const [waitLine, theirTotal] = await Promise.all([text(guest, 'prompt'), text(host, 'computer-total')]);
    check(waitLine === `TOCCA A ${NAME}: ASPETTA LA SUA LETTERA.` && theirTotal === 'DISTANZA TOTALE DI Bruno> 0 METRI',
      `${label}: the other side called by its name: '${waitLine}', '${theirTotal}'`);

    // The creator opens; the letter reaches the friend; a third browser with the link watches.
    await takeOne(host);
    await drawnAt(guest, 1, 'the friend sees the first letter');
    await watcher.goto(link, { waitUntil: 'load' });
    await waitFor(watcher, 'the watcher', () => window.travolinde.app.table.watching && window.travolinde.app.match && window.travolinde.app.match.letters.length === 1 && !window.travolinde.app.busy);
    const watching = await text(watcher, 'table-presence');
    check(/GIA' PRESO/.test(watching), `${label}: the link opened a second time says the seat is taken: '${watching}'`);
    // The friend's turn: the watcher's key takes nothing.
    await takeOne(watcher);
    // Its turn as the watcher's engine sees it (the seat that did not open): refused on the page.
    const sent = await watcher.evaluate(() => window.travolinde.app.busy || window.travolinde.app.friend.error);
    await takeOne(guest);
    await Promise.all([drawnAt(host, 2, 'the creator sees the friend\'s letter'), drawnAt(watcher, 2, 'the watcher sees the friend\'s letter')]);
    const [h2, g2, w2] = await Promise.all([host, guest, watcher].map(letters));
    check(!sent && h2 === g2 && g2 === w2, `${label}: the watcher sees the letters as they come and takes none (${h2} / ${g2} / ${w2})`);

    // The friend leaves and comes back.
    const closedAt = Date.now();
    await guest.close();
    await waitFor(host, 'the creator told the friend left', () => window.travolinde.app.table.presence.computer.event === 'left');
    const leftAfter = Date.now() - closedAt;
    const left = await text(host, 'table-presence');
    guest = await newPage(PHONE, guestContext);
    const backAt = Date.now();
    await guest.goto(origin, { waitUntil: 'load' });
    await drawnAt(guest, 2, 'the friend back');
    await waitFor(host, 'the creator told the friend is back', () => window.travolinde.app.table.presence.computer.event === 'back');
    const back = await text(host, 'table-presence');
    console.log(`  ${label}: "left" seen ${leftAfter} ms after the close (grace 1 s); "back" ${Date.now() - backAt} ms after the page was opened again (its load included); load ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
    check(/^Bruno SE N'E' ANDATO/.test(left) && /^Bruno E' TORNATO/.test(back), `${label}: the friend leaves and comes back, the creator told: '${left}', '${back}'`);

    // The creator keeps the match for later, and finds it on the menu.
    await host.click('#leave');
    await host.waitForSelector('#leave-dialog[open]');
    const choices = await Promise.all(['leave-yes', 'leave-resign', 'leave-no'].map((id) => text(host, id)));
    check(choices[0] === 'Tienila per dopo' && choices[1] === 'Abbandona', `${label}: leaving asks whether to keep or resign: ${choices.join(' / ')}`);
    await host.click('#leave-yes');
    await host.waitForSelector('#table-list-items button.held', { timeout: 15000 });
    const listed = await host.$$eval('#table-list-items button.held', (bs) => bs.map((b) => b.textContent));
    check(listed.length === 1 && /^CON Bruno, 2 LETTERE: TOCCA A TE$/.test(listed[0]), `${label}: the menu lists the match kept, with whose turn it is: ${listed}`);
    await host.reload({ waitUntil: 'load' });
    await host.waitForSelector('#table-list-items button.held', { timeout: 15000 });
    check(true, `${label}: the list stays after a reload`);
    await host.click('#table-list-items button.held');
    await drawnAt(host, 2, 'the creator back from the list');

    // The friend resigns; the creator is told and wins; the store keeps the record.
    await takeOne(host);
    await drawnAt(guest, 3, 'the friend sees the third letter');
    await guest.click('#leave');
    await guest.waitForSelector('#leave-dialog[open]');
    await guest.click('#leave-resign');
    await waitFor(host, 'the creator told of the resignation', () => window.travolinde.app.table.state === 'resigned');
    const match = await host.evaluate(() => window.travolinde.app.table.match);
    const end = await text(host, 'table-end');
    const line = JSON.parse(record(storeArgs, match) || '{}');
    check(end === 'Bruno HA ABBANDONATO: HAI VINTO!' && (await guest.evaluate(() => window.travolinde.app.screen)) === 'menu',
      `${label}: the resignation ends the match, the other page told: '${end}'`);
    check(line.ended === 'resigned' && line.winner === 'player' && line.letters.length === 3, `${label}: the store's record of the resignation: ${JSON.stringify(line)}`);

    // The friend opens the link again (its seat, from its storage) and both ask for a rematch.
    await guest.goto(link, { waitUntil: 'load' });
    await waitFor(guest, 'the friend on the resigned match', () => window.travolinde.app.table.state === 'resigned' && !window.travolinde.app.table.watching && window.travolinde.state);
    const openers = await Promise.all([host, guest].map((p) => p.evaluate(() => window.travolinde.state.opener)));
    await Promise.all([host, guest].map((p) => p.waitForSelector('#table-rematch:not([hidden])', { timeout: 10000 })));
    await host.click('#table-rematch');
    await waitFor(guest, 'the rematch offered', () => window.travolinde.app.table.asked.length === 1);
    const offered = await text(guest, 'table-rematch-note');
    await guest.click('#table-rematch');
    await Promise.all([host, guest].map((p) => waitFor(p, 'the rematch drawn', (m) => window.travolinde.app.table.match !== m && window.travolinde.state && window.travolinde.app.match.letters.length === 0 && !window.travolinde.state.player.path && !window.travolinde.state.computer.path, match)));
    const [rematched, again] = await Promise.all([host, guest].map((p) => p.evaluate(() => ({ match: window.travolinde.app.table.match, opener: window.travolinde.state.opener, link: !document.getElementById('friend-box').hidden }))));
    check(/CHIEDE LA RIVINCITA/.test(offered) && rematched.match === again.match, `${label}: "Rivincita" asked on one page, offered on the other ('${offered}'), then one new match on both`);
    check(openers[0] === 'player' && openers[1] === 'computer' && rematched.opener === 'computer' && again.opener === 'player' && !rematched.link,
      `${label}: the rematch's opener swapped, with no new link (before ${openers}, after ${rematched.opener}/${again.opener})`);
    const [hc2, gc2] = await Promise.all([colours(host), colours(guest)]);
    check(hc2.computer === hc.player && gc2.computer === hc.player && hc2.player === gc2.player,
      `${label}: after the rematch the new opener's seat has the opener's colour on both screens`);
    await host.screenshot({ path: join(out, `${label}-rematch-host.png`) });
    await guest.screenshot({ path: join(out, `${label}-rematch-guest.png`) });
  } finally {
    await host.close();
    await guest.close().catch(() => {});
    await watcher.close();
    await stopServer(server);
  }
}

// The friend away past the server's time on its own turn: the creator is offered the win and
// claims it. The absence is written into the store while the server is stopped (the shortest
// the server allows is a day).
async function claimAfterAbsence(label, file) {
  let server = await startServer(['--store', file, '--site', site, '--presence-grace', '1']);
  const host = await newPage(DESK);
  const guest = await newPage(PHONE);
  try {
    await host.goto(`http://127.0.0.1:${server.port}/`, { waitUntil: 'load' });
    await ready(host);
    await host.click('#friend');
    await host.waitForSelector('#friend-starts:not([hidden])', { timeout: 10000 });
    await host.click('#friend-me');
    await host.waitForFunction(() => document.querySelector('#friend-link').value.includes('#join='), { timeout: 15000 });
    const link = await host.$eval('#friend-link', (input) => input.value);
    // Kept for later before the friend came: back from the list, the link is still there to send.
    await host.click('#leave');
    await host.waitForSelector('#leave-dialog[open]');
    await host.click('#leave-yes');
    await host.waitForSelector('#table-list-items button.held', { timeout: 15000 });
    await host.click('#table-list-items button.held');
    await drawnAt(host, 0, 'the creator back from the list');
    const again = await host.$eval('#friend-box', (box) => (box.hidden ? '' : document.getElementById('friend-link').value));
    check(again === link, `${label}: the link offered again on a match kept before the friend came: ${again}`);
    await guest.goto(link, { waitUntil: 'load' });
    await drawnAt(guest, 0, 'the friend\'s match');
    await takeOne(host);
    await drawnAt(guest, 1, 'the friend sees the letter');
    await guest.close();
    await waitFor(host, 'the friend gone', () => window.travolinde.app.table.presence.computer.event === 'left');
    check(await host.$eval('#table-claim', (b) => b.hidden), `${label}: no claim offered just after the friend left`);
    const match = await host.evaluate(() => window.travolinde.app.table.match);
    await stopServer(server);
    const days4 = Math.floor(Date.now() / 1000) - 4 * 24 * 3600;
    execFileSync('sqlite3', [file, `update matches set computer_seen = ${days4} where id = '${match}'`]);
    server = await startServer(['--store', file, '--site', site, '--presence-grace', '1', '--port', String(server.port)]);
    await host.waitForSelector('#table-claim:not([hidden])', { timeout: 30000 });
    await host.click('#table-claim');
    await waitFor(host, 'the claim', () => window.travolinde.app.table.state === 'claimed');
    const end = await text(host, 'table-end');
    const line = JSON.parse(record([file], match) || '{}');
    check(end === 'HAI RECLAMATO LA VITTORIA.' && line.ended === 'claimed' && line.winner === 'player',
      `${label}: the friend away for days on its turn: the win offered and claimed ('${end}', record ${line.ended}/${line.winner})`);
  } finally {
    await host.close();
    await guest.close().catch(() => {});
    await stopServer(server);
  }
}

// Two pages, each on its own server (or both on one), paired by "Gioca con chiunque".
async function anyone(label, servers) {
  const pages = [await newPage(PHONE), await newPage(DESK)];
  try {
    for (const [k, page] of pages.entries()) {
      await page.goto(`http://127.0.0.1:${servers[k % servers.length].port}/`, { waitUntil: 'load' });
      await ready(page);
    }
    await pages[0].click('#anyone');
    await waitFor(pages[0], 'waiting', () => window.travolinde.app.table.queued && !document.getElementById('anyone-wait').hidden);
    // Cancelled, then asked again: the queue forgets the first.
    await pages[0].click('#anyone-cancel');
    await waitFor(pages[0], 'cancelled', () => !window.travolinde.app.table.waiting);
    await pages[0].click('#anyone');
    await waitFor(pages[0], 'waiting again', () => window.travolinde.app.table.queued);
    await pages[0].screenshot({ path: join(out, `${label}-waiting.png`) });
    const askedAt = Date.now();
    await pages[1].click('#anyone');
    await Promise.all(pages.map((p) => drawnAt(p, 0, 'paired')));
    console.log(`  ${label}: both pages drawn on the paired match ${Date.now() - askedAt} ms after the second asked; load ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
    const seen = await Promise.all(pages.map((p) => p.evaluate(() => ({ match: window.travolinde.app.table.match, seat: window.travolinde.app.table.seat }))));
    check(seen[0].match === seen[1].match && seen[0].seat === 'player' && seen[1].seat === 'computer', `${label}: two pages paired by "Gioca con chiunque" into one match (${JSON.stringify(seen)})`);
    // The one to open takes a letter; the other sees it.
    const opener = await pages[0].evaluate(() => (window.travolinde.state.next.side === 'player' ? 0 : 1));
    await takeOne(pages[opener]);
    await drawnAt(pages[1 - opener], 1, 'the paired match plays');
    check(true, `${label}: the paired match plays`);
  } finally {
    for (const page of pages) await page.close();
  }
}

// The server gone while a page waits to be paired: the cancel says so, and the page is not
// paired when the server is back.
async function pairOffline(label, file) {
  let server = await startServer(['--store', file, '--site', site]);
  const page = await newPage(PHONE);
  const other = await newPage(DESK);
  try {
    await page.goto(`http://127.0.0.1:${server.port}/`, { waitUntil: 'load' });
    await ready(page);
    await page.click('#friend');
    await waitFor(page, 'connected', () => window.travolinde.app.friend.connected);
    await stopServer(server, 'SIGKILL');
    await waitFor(page, 'disconnected', () => !window.travolinde.app.friend.connected);
    await page.click('#anyone');
    await waitFor(page, 'waiting offline', () => window.travolinde.app.table.waiting);
    await page.click('#anyone-cancel');
    await waitFor(page, 'the cancel said', () => !window.travolinde.app.table.waiting && window.travolinde.app.table.pairError === 'offline');
    const said = await text(page, 'anyone-error');
    server = await startServer(['--store', file, '--site', site, '--port', String(server.port)]);
    await waitFor(page, 'connected again', () => window.travolinde.app.friend.connected, undefined, 30000);
    await other.goto(`http://127.0.0.1:${server.port}/`, { waitUntil: 'load' });
    await ready(other);
    await other.click('#anyone');
    // In the server's queue: had the first page's ask gone on the connection's return, the two
    // would have been paired instead.
    await waitFor(other, 'the other waits', () => window.travolinde.app.table.queued);
    const paired = await page.evaluate(() => window.travolinde.app.screen);
    check(/^Connessione assente/.test(said) && paired === 'menu', `${label}: a wait cancelled offline is said ('${said}') and not paired once the server is back (${paired})`);
  } finally {
    await page.close();
    await other.close();
    await stopServer(server);
  }
}

try {
  const dir = join(out, 'store');
  mkdirSync(dir, { recursive: true });
  await friendTable('sqlite', [join(dir, 'table.sqlite')]);
  await claimAfterAbsence('sqlite', join(dir, 'claim.sqlite'));
  await pairOffline('sqlite', join(dir, 'offline.sqlite'));
  const one = await startServer(['--store', join(dir, 'anyone.sqlite'), '--site', site]);
  try {
    await anyone('sqlite, one server', [one]);
  } finally {
    await stopServer(one);
  }
  if (process.env.TRAVOLINDE_PG) {
    await friendTable('postgresql', [process.env.TRAVOLINDE_PG]);
    const two = [await startServer(['--store', process.env.TRAVOLINDE_PG, '--site', site]), await startServer(['--store', process.env.TRAVOLINDE_PG, '--site', site])];
    try {
      await anyone('postgresql, two servers', two);
    } finally {
      for (const server of two) await stopServer(server);
    }
  } else {
    console.log('skip: PostgreSQL (TRAVOLINDE_PG not set; tests/server/with_postgres.sh sets it)');
  }
} catch (error) {
  failures += 1;
  console.log(`FAIL: ${error.stack || error.message}`);
} finally {
  await browser.close();
}
check(errors.length === 0, `no error on the pages${errors.length ? `: ${errors.slice(0, 5).join(' | ')}` : ''}`);
console.log(failures ? `${failures} failed` : 'table page test passed');
process.exit(failures ? 1 : 0);
