// SPDX-License-Identifier: GPL-3.0-or-later
// The page's infrastructure in headless Chromium: its size, a live board at phone size, the
// releases (a new one arrives whole at the next load, the kept one opens offline and when the
// network hangs, the note that a new one waits), the failures said (the WebAssembly that does
// not load, the texts, memory refused below the table's floor), installability, Lighthouse,
// axe-core in light and dark, and the screenshots at phone size upright and sideways.
//
//   node infra_test.mjs SITE_DIR OUT_DIR
//
// Screenshots go to OUT_DIR/../screenshots. Budgets of time are printed, not enforced (the
// machine is shared), unless TRAVOLINDE_WEB_BUDGETS=1; sizes, scores and violations always
// count. TRAVOLINDE_WEB_ONLY=name,name runs only those parts (size, load, releases, failures,
// install, axe, lighthouse, screenshots).

import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const execFileAsync = promisify(execFile);
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
const [siteArg, outArg] = process.argv.slice(2);
if (!siteArg || !outArg) {
  console.error('uso: node infra_test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const site = resolve(siteArg);
const out = resolve(outArg);
const shots = join(dirname(out), 'screenshots');
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
mkdirSync(shots, { recursive: true });
const enforceTimes = process.env.TRAVOLINDE_WEB_BUDGETS === '1';
const only = process.env.TRAVOLINDE_WEB_ONLY ? new Set(process.env.TRAVOLINDE_WEB_ONLY.split(',')) : null;
const wanted = (part) => !only || only.has(part);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// An Italian browser: the page's Italian texts are the ones read here.
const CHROMIUM_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--lang=it-IT', '--accept-lang=it-IT,it',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'];

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
  return ok;
}
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// ------------------------------------------------------------------ the server
// A plain static server with no cache headers, as the one that served a day-old release; it
// can be switched to another folder (a new release), made to refuse every connection (no
// network) or to hold every request unanswered (a network that hangs), and to miss files.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml' };
const served = { root: site, mode: 'up', missing: new Set(), held: [], counts: new Map() };
const server = createServer((request, response) => {
  if (served.mode === 'down') {
    request.socket.destroy();
    return;
  }
  if (served.mode === 'hang') {
    served.held.push(response);
    return;
  }
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const name = path === '/' ? 'index.html' : path.slice(1);
  const file = join(served.root, name);
  served.counts.set(name, (served.counts.get(name) || 0) + 1);
  if (served.missing.has(name) || !file.startsWith(served.root) || !existsSync(file) || !statSync(file).isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  // As python's http.server does: a Last-Modified, which lets the browser's HTTP cache keep
  // a file for a tenth of its age without asking again.
  // Compressed as the README's configuration sends it.
  const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Last-Modified': 'Mon, 01 Jan 2024 00:00:00 GMT' };
  let body = readFileSync(file);
  if (extname(file) !== '.png' && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
    body = gzipSync(body);
    headers['Content-Encoding'] = 'gzip';
  }
  response.writeHead(200, headers);
  response.end(body);
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const origin = `http://127.0.0.1:${server.address().port}/`;
function serve(mode, root = served.root) {
  served.mode = mode;
  served.root = root;
  if (mode !== 'hang') for (const response of served.held.splice(0)) response.destroy();
}

const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: CHROMIUM_FLAGS });
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const SIDEWAYS = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
const MOBILE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

// A new person: a browser context of its own (no service worker, no storage), at phone size.
async function newPerson() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await page.setUserAgent(MOBILE_AGENT);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  return { context, page };
}

async function ready(page, timeout = 10000) {
  await page.waitForFunction(() => window.travolinde && window.travolinde.ready && window.travolinde.workerReady, { timeout });
}

const failureShown = (page) => page.evaluate(() => {
  const box = document.getElementById('failure');
  if (!box) return null;
  const r = box.getBoundingClientRect();
  return { text: box.innerText, visible: r.width > 0 && r.height > 0, button: Boolean(document.getElementById('failure-again')) };
});

// Takes free letters by key until `stop` says so: the keyboard takes a letter at once.
async function playLetters(page, stop) {
  for (let k = 0; k < 40; k += 1) {
    const state = await page.evaluate(() => window.travolinde.state);
    if (!state || !state.next || (await stop(state))) return state;
    if (state.next.side !== 'player') {
      await page.waitForFunction((turn, free) => {
        const s = window.travolinde.state;
        return s && (!s.next || s.next.side === 'player') && (s.turn !== turn || s.letters.filter((l) => l[2]).length !== free);
      }, { timeout: 15000 }, state.turn, state.letters.filter((l) => l[2]).length);
      continue;
    }
    const index = state.letters.findIndex((letter) => letter[2] === 1);
    const before = state.letters.filter((l) => l[2]).length;
    await page.keyboard.press(String.fromCharCode(65 + index));
    await page.waitForFunction((n) => {
      const s = window.travolinde.state;
      return s && s.letters.filter((l) => l[2]).length < n;
    }, { timeout: 15000 }, before);
  }
  return page.evaluate(() => window.travolinde.state);
}

async function startMatch(page, level = 1) {
  await page.evaluate((n) => {
    const input = document.querySelector(`#levels input[value="${n}"]`);
    if (input) input.click();
  }, level);
  await page.click('#play');
  await page.waitForFunction(() => window.travolinde.state && window.travolinde.state.begun, { timeout: 10000 });
}

// ------------------------------------------------------------------ size
if (wanted('size')) {
  const release = JSON.parse(readFileSync(join(site, 'release.json'), 'utf8'));
  let total = 0;
  const rows = [];
  for (const name of [...release.files.map((file) => file.name), 'release.json', 'sw.js']) {
    const bytes = gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
    rows.push(`${name} ${bytes}`);
    total += bytes;
  }
  console.log(`download, compressed (gzip -9): ${total} bytes in ${rows.length} files: ${rows.join(', ')}`);
  check(total <= 200 * 1024, `the whole download is ${total} bytes compressed, over 200 kB`);
}

// ------------------------------------------------------------------ a live board
if (wanted('load')) {
  const times = [];
  for (let k = 0; k < 3; k += 1) {
    const { context, page } = await newPerson();
    await page.emulateCPUThrottling(1);
    await page.goto(origin, { waitUntil: 'load' });
    await ready(page);
    await startMatch(page);
    // From the start of the load to a board that takes a letter: the page and its worker
    // ready, then one tap on "Gioca".
    const live = await page.evaluate(() => {
      const t = window.travolinde;
      return Math.max(t.readyAt, t.workerReadyAt);
    });
    times.push(live);
    await context.close();
  }
  times.sort((a, b) => a - b);
  const median = times[1];
  console.log(`live board at 390x844 with mobile emulation: median ${median.toFixed(0)} ms of 3 loads (${times.map((t) => t.toFixed(0)).join(', ')}), load ${load()}`);
  if (enforceTimes) check(median <= 1000, `the board is live ${median.toFixed(0)} ms after the load, over 1 s`);
}

// ------------------------------------------------------------------ releases
// Two releases made from the built site, each file marked with its release's name where the
// page can read it back; each gets its own hash from the build's own rule.
function makeRelease(name) {
  const dir = mkdtempSync(join(tmpdir(), `travolinde-release-${name}-`));
  cpSync(site, dir, { recursive: true });
  const append = (file, text) => writeFileSync(join(dir, file), readFileSync(join(dir, file), 'utf8') + text);
  append('main.js', `\nglobalThis.releaseMarks = Object.assign(globalThis.releaseMarks || {}, { main: '${name}' });\n`);
  append('infra.js', `\nglobalThis.releaseMarks = Object.assign(globalThis.releaseMarks || {}, { infra: '${name}' });\n`);
  append('worker.js', `\nself.releaseMark = '${name}';\n`);
  append('travolinde.js', `\nself.moduleMark = '${name}';\n`);
  append('style.css', `\n:root { --release-mark: '${name}'; }\n`);
  const texts = JSON.parse(readFileSync(join(dir, 'texts.json'), 'utf8'));
  texts.releaseMark = name;
  writeFileSync(join(dir, 'texts.json'), JSON.stringify(texts));
  writeFileSync(join(dir, 'index.html'), readFileSync(join(dir, 'index.html'), 'utf8')
    .replace('<head>', `<head>\n<meta name="release-mark" content="${name}">`));
  execFileSync('cmake', [`-DSITE=${dir}`, '-P', join(here, '..', '..', 'cmake', 'web', 'release.cmake')], { stdio: 'ignore' });
  return { name, dir, hash: JSON.parse(readFileSync(join(dir, 'release.json'), 'utf8')).release };
}

// Which release every file of the open page came from, its worker's included.
async function marks(page) {
  await ready(page, 15000);
  const fromPage = await page.evaluate(() => ({
    index: document.querySelector('meta[name="release-mark"]')?.content,
    style: getComputedStyle(document.documentElement).getPropertyValue('--release-mark').trim().replace(/'/g, ''),
    texts: window.travolinde.texts && window.travolinde.texts.releaseMark,
    ...(globalThis.releaseMarks || {}),
  }));
  const controlled = await page.evaluate(() => Boolean(navigator.serviceWorker.controller));
  if (!controlled) console.log('  (this load was not controlled by the service worker)');
  const workers = page.workers();
  for (const worker of workers) {
    const w = await worker.evaluate(() => ({ worker: self.releaseMark, module: self.moduleMark })).catch(() => ({}));
    Object.assign(fromPage, w);
  }
  return fromPage;
}
const whole = (found, name) => Object.keys(found).length >= 7 && Object.values(found).every((v) => v === name);

async function waitKept(page, hash) {
  await page.waitForFunction(async (h) => (await caches.keys()).includes(`travolinde-release-${h}`), { timeout: 20000, polling: 200 }, hash);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

if (wanted('releases')) {
  const a = makeRelease('A');
  const b = makeRelease('B');
  check(a.hash !== b.hash, 'two releases with different files have the same hash');
  const { context, page } = await newPerson();
  serve('up', a.dir);
  await page.goto(origin);
  await waitKept(page, a.hash);
  let found = await marks(page);
  check(whole(found, 'A'), `release A's first load is not A whole: ${JSON.stringify(found)}`);

  // No network: the kept release opens, and plays.
  serve('down');
  await page.reload();
  found = await marks(page);
  check(whole(found, 'A'), `offline the page is not release A whole: ${JSON.stringify(found)}`);
  await startMatch(page);
  await playLetters(page, (s) => s.turn >= 2);
  check(!(await failureShown(page)), 'offline, a match from the kept release failed');

  // Release B on the server while A is open: the note says it waits; A plays on.
  serve('up', b.dir);
  await page.evaluate(() => navigator.serviceWorker.controller.postMessage({ type: 'look-for-release' }));
  const noted = await page.waitForSelector('#update-note', { visible: true, timeout: 20000 }).then(() => true, () => false);
  check(noted, 'no "nuova versione" note while release B waits');
  check(await page.evaluate((h) => window.travolindeInfra.waiting === h, b.hash), 'the note names another release than B');
  // A new match of MAESTRO starts a new worker: still release A's.
  await page.click('#leave').catch(() => {});
  await page.evaluate(() => document.querySelector('#leave-dialog[open] #leave-yes')?.click());
  await page.waitForSelector('#play', { visible: true, timeout: 5000 }).catch(() => {});
  const workersBefore = page.workers().length;
  await startMatch(page, 8);
  await page.waitForFunction(() => window.travolinde.workerReady, { timeout: 10000 });
  found = await marks(page);
  check(page.workers().length >= 1 && whole(found, 'A'),
    `the open page is no longer A whole once B waits (workers ${workersBefore} -> ${page.workers().length}): ${JSON.stringify(found)}`);

  // The next load: B, whole.
  const began = Date.now();
  await page.reload();
  found = await marks(page);
  console.log(`release B at the next load: ${Date.now() - began} ms to a ready page, load ${load()}`);
  check(whole(found, 'B'), `the next load after release B is not B whole: ${JSON.stringify(found)}`);
  check(await page.evaluate((h) => window.travolindeInfra.release === h || window.travolindeInfra.release === null, b.hash),
    'the page says it runs another release than B');

  // A returning person who never saw B waiting: A kept, B on the server, one load.
  const second = await newPerson();
  serve('up', a.dir);
  await second.page.goto(origin);
  await waitKept(second.page, a.hash);
  await second.page.close();
  serve('up', b.dir);
  const back = await second.context.newPage();
  await back.setViewport(PHONE);
  await back.goto(origin);
  found = await marks(back);
  check(whole(found, 'B'), `a returning person's next load after release B is not B whole: ${JSON.stringify(found)}`);
  await second.context.close();

  // A network that hangs: the kept release (B now) after a short wait.
  serve('hang');
  const hungAt = Date.now();
  await page.reload({ timeout: 20000 });
  found = await marks(page);
  const hung = Date.now() - hungAt;
  console.log(`a network that hangs: the kept release ready after ${hung} ms, load ${load()}`);
  check(whole(found, 'B'), `with the network hanging the page is not B whole: ${JSON.stringify(found)}`);
  check(hung < 10000, `with the network hanging the kept release took ${hung} ms`);
  serve('down');
  await page.reload();
  found = await marks(page);
  check(whole(found, 'B'), `offline after B, the page is not B whole: ${JSON.stringify(found)}`);
  serve('up', site);
  await context.close();
  rmSync(a.dir, { recursive: true, force: true });
  rmSync(b.dir, { recursive: true, force: true });
}

// A release put up halfway: release.json names release C, but one of its files is still
// another's. The service worker fetches it, finds its hash is not the release's, and keeps
// nothing of C, neither whole nor in part.
if (wanted('releases')) {
  const c = makeRelease('C');
  writeFileSync(join(c.dir, 'style.css'), `${readFileSync(join(c.dir, 'style.css'), 'utf8')}\n/* another release's copy */\n`);
  const { context, page } = await newPerson();
  serve('up', c.dir);
  served.counts.clear();
  await page.goto(origin);
  await ready(page);
  // The page's own load asks for the style once; the service worker's download once more.
  const asked = await page.waitForFunction(() => true, { timeout: 100 }).then(async () => {
    for (let k = 0; k < 200 && (served.counts.get('style.css') || 0) < 2; k += 1) await sleep(100);
    return (served.counts.get('style.css') || 0) >= 2;
  });
  check(asked, "the service worker never fetched the torn release's files");
  // Its answer: the download given up and its partial cache dropped.
  let kept = [];
  for (let k = 0; k < 30; k += 1) {
    kept = await page.evaluate(async () => caches.keys());
    if (!kept.some((name) => name.startsWith('travolinde-partial-'))) break;
    await sleep(100);
  }
  check(!kept.some((name) => name.includes(c.hash) || name.startsWith('travolinde-partial-')),
    `a release with a file not its own was kept: ${kept.join(', ')}`);
  serve('up', site);
  await context.close();
  rmSync(c.dir, { recursive: true, force: true });
}

// ------------------------------------------------------------------ failures said
if (wanted('failures')) {
  for (const [missing, reason, words] of [['travolinde.wasm', 'wasm', 'WEBASSEMBLY'], ['texts.json', 'texts', 'TESTI']]) {
    const { context, page } = await newPerson();
    served.missing = new Set([missing]);
    serve('up', site);
    await page.goto(origin);
    await page.waitForSelector('#failure', { visible: true, timeout: 15000 }).catch(() => {});
    const shown = await failureShown(page);
    check(shown && shown.visible && shown.button && shown.text.includes(words),
      `${missing} missing: no message naming it with a button to try again (${JSON.stringify(shown)})`);
    if (shown) await page.screenshot({ path: join(out, `failure-${reason}.png`) });
    // The button tries again, and with the file back the page plays.
    served.missing = new Set();
    if (shown && shown.button) {
      await Promise.all([page.waitForNavigation(), page.click('#failure-again')]);
      await ready(page).catch(() => {});
      check(!(await failureShown(page)) && (await page.evaluate(() => Boolean(window.travolinde.ready))),
        `${missing} back: "Riprova" does not bring the page back`);
    }
    await context.close();
  }

  // A worker that stops on an error of its own, outside any message: said, not left silent.
  {
    const { context, page } = await newPerson();
    await page.goto(origin);
    await ready(page);
    await startMatch(page, 1);
    const workers = page.workers();
    await workers[workers.length - 1].evaluate(() => {
      setTimeout(() => {
        throw new Error('planted');
      }, 0);
    });
    await page.waitForSelector('#failure', { visible: true, timeout: 10000 }).catch(() => {});
    const shown = await failureShown(page);
    check(shown && shown.visible && shown.button && shown.text.includes('FERMATO'),
      `a worker that stopped on an error: no message (${JSON.stringify(shown)})`);
    await context.close();
  }

  // Memory refused: MAESTRO's table takes what there is and the match goes on; below the
  // table's floor (the analysis' table beside MAESTRO's, all growth refused) the message.
  const { context, page } = await newPerson();
  await page.goto(origin);
  await ready(page);
  await startMatch(page, 8);
  await page.waitForFunction(() => window.travolinde.workerReady, { timeout: 10000 });
  const workers = page.workers();
  const worker = workers[workers.length - 1];
  await worker.evaluate(() => {
    WebAssembly.Memory.prototype.grow = () => {
      throw new RangeError('refused');
    };
  });
  const state = await playLetters(page, (s) => s.turn >= 2);
  check(state && state.turn >= 2 && !(await failureShown(page)), 'with memory growth refused, MAESTRO did not play on');
  // The analysis asked for as the page would, with MAESTRO's table still held.
  await worker.evaluate(() => {
    pending.push({ type: 'analyse' });
    drain();
  });
  await page.waitForSelector('#failure', { visible: true, timeout: 15000 }).catch(() => {});
  const shown = await failureShown(page);
  check(shown && shown.visible && shown.button && shown.text.includes('MEMORIA'),
    `memory refused below the table's floor: no message (${JSON.stringify(shown)})`);
  if (shown) await page.screenshot({ path: join(out, 'failure-memory.png') });
  await context.close();
}

// ------------------------------------------------------------------ installable
if (wanted('install')) {
  // The browser's own profile: a context of the test's own counts as incognito, where nothing
  // installs. Nothing else in this test uses it.
  const page = await browser.defaultBrowserContext().newPage();
  await page.setViewport(PHONE);
  await page.setUserAgent(MOBILE_AGENT);
  await page.goto(origin);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  await page.reload();
  await ready(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  const manifest = await cdp.send('Page.getAppManifest');
  console.log(`installable (Chromium's own judgement): ${installabilityErrors.length === 0 ? 'yes' : JSON.stringify(installabilityErrors)}`);
  check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
  check(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
  await page.close();
}

// ------------------------------------------------------------------ axe-core
// The screens a person meets, in light and in dark.
async function screens(page, visit) {
  await page.goto(origin);
  await ready(page);
  await visit('menu');
  await page.click('#show-help');
  await page.waitForSelector('#help-dialog[open]', { timeout: 5000 });
  await visit('help');
  await page.keyboard.press('Escape');
  await startMatch(page, 1);
  await playLetters(page, (s) => s.turn >= 4);
  await visit('board');
  await playLetters(page, () => false);
  await page.waitForSelector('#result:not([hidden])', { timeout: 15000 });
  await page.waitForFunction(() => window.travolinde.analysis, { timeout: 30000 }).catch(() => {});
  await visit('result');
}

if (wanted('axe')) {
  const axe = join(here, 'node_modules', 'axe-core', 'axe.min.js');
  const found = [];
  for (const scheme of ['light', 'dark']) {
    const { context, page } = await newPerson();
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await screens(page, async (where) => {
      await page.addScriptTag({ path: axe });
      const result = await page.evaluate(async () => {
        const r = await window.axe.run(document, { resultTypes: ['violations'] });
        return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 5) }));
      });
      for (const v of result) found.push(`${scheme} ${where}: ${v.id} (${v.impact}) on ${v.nodes.join(', ')}`);
      console.log(`axe-core, ${scheme}, ${where}: ${result.length} violations`);
    });
    await context.close();
  }
  for (const line of found) console.log(`  ${line}`);
  writeFileSync(join(out, 'axe.txt'), found.join('\n') + '\n');
  check(found.length === 0, `axe-core found ${found.length} violations (${join(out, 'axe.txt')})`);
}

// ------------------------------------------------------------------ screenshots
if (wanted('screenshots')) {
  for (const scheme of ['light', 'dark']) {
    for (const [name, viewport] of [['upright', PHONE], ['sideways', SIDEWAYS]]) {
      const { context, page } = await newPerson();
      await page.setViewport(viewport);
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      await page.goto(origin);
      await ready(page);
      await startMatch(page, 1);
      await playLetters(page, (s) => s.turn >= 5);
      await page.screenshot({ path: join(shots, `phone-${name}-${scheme}.png`) });
      await context.close();
    }
  }
  console.log(`screenshots: ${shots}/phone-{upright,sideways}-{light,dark}.png`);
}

// ------------------------------------------------------------------ Lighthouse
if (wanted('lighthouse')) {
  const report = join(out, 'lighthouse.json');
  const profile = mkdtempSync(join(tmpdir(), 'travolinde-lighthouse-'));
  try {
    // Not a synchronous run: this process serves the page meanwhile.
    await execFileAsync(process.execPath, [join(here, 'node_modules', 'lighthouse', 'cli', 'index.js'), origin,
      '--quiet', '--output=json', `--output-path=${report}`, '--form-factor=mobile',
      '--only-categories=performance,accessibility,best-practices',
      `--chrome-flags=--headless=new ${CHROMIUM_FLAGS.join(' ')} --user-data-dir=${profile}`],
    { env: { ...process.env, CHROME_PATH: chromium }, timeout: 180000 });
    const result = JSON.parse(readFileSync(report, 'utf8'));
    const score = (id) => result.categories[id].score;
    console.log(`Lighthouse ${result.lighthouseVersion}, mobile: performance ${score('performance')}, accessibility ${score('accessibility')}, best practices ${score('best-practices')}; load ${load()}`);
    // A layout shift is the page's own doing, not the machine's: a menu that moves as its rows
    // fill in counts whatever the load (it cost a fifth of the performance score).
    const shift = result.audits['cumulative-layout-shift'].numericValue;
    console.log(`  cumulative layout shift ${shift.toFixed(3)}`);
    check(shift <= 0.1, `the page's layout moves as it loads: cumulative layout shift ${shift.toFixed(3)}, over 0.1`);
    // Performance is read off the timings of a load, so on a shared machine it counts only
    // with the timing budgets; the other two are judged on the page as it is.
    for (const [id, floor] of [['performance', 0.9], ['accessibility', 0.95], ['best-practices', 0.95]]) {
      const ok = score(id) >= floor;
      if (id === 'performance' && !enforceTimes) {
        if (!ok) console.log(`Lighthouse performance ${score(id)} below ${floor} (printed, not enforced, on a loaded machine)`);
      } else {
        check(ok, `Lighthouse ${id} ${score(id)} below ${floor}`);
      }
      if (!ok) {
        for (const audit of Object.values(result.audits)) {
          if (audit.score !== null && audit.score < 0.9 && result.categories[id].auditRefs.some((r) => r.id === audit.id && r.weight > 0)) {
            console.log(`  ${audit.id}: ${audit.score} ${audit.displayValue || ''}`);
          }
        }
      }
    }
  } catch (error) {
    check(false, `Lighthouse did not run: ${error.message}`);
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

await browser.close();
server.close();
console.log(failures === 0 ? 'infra test passed' : `infra test: ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
