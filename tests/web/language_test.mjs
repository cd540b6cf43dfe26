// SPDX-License-Identifier: GPL-3.0-or-later
// The page in each of its languages, in headless Chromium at a phone's size: the language a
// browser asks for chosen as browsers choose, the menu, the help, a whole match at a rule level
// played by keys and its analysis in that language, English judged by the catalogue's own
// translations of known Italian texts and by those Italian texts being gone; the switch,
// remembered after a reload; every file the page fetched for its language part of the release.
//
//   node language_test.mjs SITE_DIR OUT_DIR

import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [siteArg, outArg] = process.argv.slice(2);
if (!siteArg || !outArg) {
  console.error('usage: node language_test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
const site = resolve(siteArg);
const out = resolve(outArg);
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
async function part(name, body) {
  const before = failures;
  try {
    await body();
  } catch (error) {
    check(false, `${name}: ${error.stack || error}`);
  }
  console.log(`${failures === before ? 'ok  ' : 'FAIL'} ${name}`);
}

// The English of an Italian text, as the page's catalogue has it; a text the catalogue lacks
// fails the test rather than passing as its own translation.
const english = JSON.parse(readFileSync(join(site, 'i18n', 'en.json'), 'utf8')).messages;
const englishScreens = JSON.parse(readFileSync(join(site, 'texts.en.json'), 'utf8'));
const italianTexts = JSON.parse(readFileSync(join(site, 'texts.json'), 'utf8'));
const releaseFiles = new Set(JSON.parse(readFileSync(join(site, 'release.json'), 'utf8')).files.map((f) => f.name));
function inLanguage(language, italian) {
  if (language === 'it') return italian;
  if (!check(typeof english[italian] === 'string', `no English for '${italian}' in i18n/en.json`)) return `(${italian})`;
  return english[italian];
}

const fetched = new Set();
const { server, origin } = await serveSite(site, (name) => fetched.add(name));

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const SIDEWAYS = { ...PHONE, width: 844, height: 390 };
const errors = [];

// A browser of its own whose person reads `languages`, first to last: its navigator says so
// and its requests ask for them.
async function newPerson(languages, viewport = PHONE) {
  const context = await browser.createBrowserContext();
  const open = async () => {
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.setExtraHTTPHeaders({ 'Accept-Language': languages.join(',') });
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
    page.on('pageerror', (error) => errors.push(`exception: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(`console: ${message.text()}`);
    });
    return page;
  };
  return { context, open };
}

async function ready(page) {
  await page.waitForFunction(() => window.travolinde && window.travolinde.ready, { timeout: 20000 });
  // The switch shows once the other language's name is known.
  await page.waitForFunction(() => !document.getElementById('language').hidden, { timeout: 10000 });
}

const bodyText = (page) => page.evaluate(() => document.body.innerText);
const textOf = (page, selector) => page.$eval(selector, (e) => e.textContent);

// Italian texts the English page must not show, and what it shows for each.
const menuTexts = ['MENU DELLE OPZIONI:', "LIVELLI DI DIFFICOLTA':", 'Gioca', 'La tavola del giorno', 'ELEMENTARE'];

async function menuIn(page, language, what) {
  check(await page.evaluate(() => document.documentElement.lang) === language, `${what}: <html lang> is not ${language}`);
  check(await textOf(page, '#menu-title') === inLanguage(language, 'MENU DELLE OPZIONI:'), `${what}: the menu's title`);
  check(await textOf(page, '#play') === inLanguage(language, 'Gioca'), `${what}: the play button says '${await textOf(page, '#play')}'`);
  check((await textOf(page, '#levels label')).trim() === inLanguage(language, 'ELEMENTARE'), `${what}: the first level`);
  const openers = italianTexts.whoStarts.split('\n').map((l) => l.trim()).find((l) => l.endsWith('?'));
  const expected = (language === 'it' ? italianTexts : englishScreens).whoStarts.split('\n').map((l) => l.trim()).find((l) => l.endsWith('?'));
  check(await textOf(page, '#openers legend') === expected, `${what}: who starts asks '${await textOf(page, '#openers legend')}'`);
  if (language !== 'it') {
    const shown = await bodyText(page);
    const left = [...menuTexts, openers].filter((t) => shown.includes(t));
    check(left.length === 0, `${what}: Italian on the menu: ${left}`);
  }
}

// The browsers' languages and the page's: a stored choice aside, the first whose primary subtag
// has a catalogue, else Italian.
const choices = [
  { languages: ['en-GB', 'en'], page: 'en' },
  { languages: ['it-IT', 'en-US'], page: 'it' },
  { languages: ['fr-FR', 'de', 'en-US', 'it'], page: 'en' },
  { languages: ['fr-FR', 'de'], page: 'it' },
  { languages: ['EN'], page: 'en' },
];
await part("the browser's languages choose the page's", async () => {
  for (const choice of choices) {
    const person = await newPerson(choice.languages);
    const page = await person.open();
    await page.goto(origin);
    await ready(page);
    await menuIn(page, choice.page, choice.languages.join(','));
    await person.context.close();
  }
});

// The nearest free letter to the person's last one (a start letter: one that changes with the
// turn).
function chooseLetter(state) {
  const free = state.letters.map((l, i) => (l[2] === 1 ? i : -1)).filter((i) => i >= 0);
  const path = state.player.path;
  if (!path) return String.fromCharCode(65 + free[(state.turn * 7) % free.length]);
  const last = state.letters[path.charCodeAt(path.length - 1) - 65];
  free.sort((a, b) => ((state.letters[a][0] - last[0]) ** 2 + (state.letters[a][1] - last[1]) ** 2)
    - ((state.letters[b][0] - last[0]) ** 2 + (state.letters[b][1] - last[1]) ** 2) || a - b);
  return String.fromCharCode(65 + free[0]);
}

async function waitForPerson(page, shorter = -1) {
  await page.waitForFunction((n) => {
    const s = window.travolinde.state;
    return s && (s.result || (s.next && s.next.side === 'player' && s.player.path.length > n));
  }, { timeout: 60000 }, shorter);
  return page.evaluate(() => window.travolinde.state);
}

// Nothing wider than the screen, no button too small to touch, the board and the prompt in
// view sideways.
async function fits(page, what) {
  const seen = await page.evaluate(() => {
    const inside = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth; };
    return {
      wide: document.documentElement.scrollWidth > innerWidth,
      small: [...document.querySelectorAll('button')].filter((b) => b.offsetParent !== null)
        .filter((b) => { const r = b.getBoundingClientRect(); return r.width < 44 || r.height < 44; }).map((b) => b.id || b.textContent),
      board: document.getElementById('game').hidden || (inside('board') && inside('prompt')),
    };
  });
  check(!seen.wide && seen.small.length === 0, `${what}: ${JSON.stringify(seen)}`);
  return seen;
}

// A whole match at level 2, by keys: the level, Enter, the letters, the answer at the end.
async function playByKeys(page, language, what) {
  const yes = inLanguage(language, 's');
  await page.keyboard.press('2');
  await page.keyboard.press('Enter');
  let state = await waitForPerson(page);
  check(state.level === 2, `${what}: the match is at level ${state.level}`);
  check(await textOf(page, '#level-title') === inLanguage(language, 'Livello %s').replace('%s', inLanguage(language, 'FACILE')), `${what}: the level's title '${await textOf(page, '#level-title')}'`);
  check((await textOf(page, '#prompt')).endsWith(inLanguage(language, 'Tocca una lettera per partire')), `${what}: the first prompt`);
  await page.keyboard.type('5');
  check(await textOf(page, '#message') === inLanguage(language, "ERRORE, IL CARATTERE USATO NON E' UNA LETTERA DELL'ALFABETO IN MAIUSCOLE, RIPROVA!"), `${what}: a digit's error`);
  const label = await page.$eval('g.letter[data-letter="A"]', (g) => g.getAttribute('aria-label'));
  const free = (inLanguage(language, '%s, libera, riga %d, colonna %d')).split('%s')[1].split('%d')[0];
  check(label.startsWith(`A${free}`), `${what}: the letter A is '${label}'`);
  while (!state.result) {
    const before = state.player.path.length;
    await page.keyboard.type(chooseLetter(state).toLowerCase());
    state = await waitForPerson(page, before);
    if (before === 1) check((await textOf(page, '#prompt')).endsWith(inLanguage(language, 'Tocca una lettera')) || state.result, `${what}: the prompt of a turn`);
  }
  check((await textOf(page, '#result-text')).startsWith(inLanguage(language, 'FINE GIOCO PER ESAURIMENTO POSIZIONI!')), `${what}: the end says '${await textOf(page, '#result-text')}'`);
  check(await textOf(page, '#again-question') === inLanguage(language, 'VUOI GIOCARE DI NUOVO?'), `${what}: the question at the end`);
  await page.waitForFunction(() => window.travolinde.analysis, { timeout: 60000 });
  await page.waitForSelector('#analysis caption');
  check(await textOf(page, '#analysis caption') === inLanguage(language, 'ANALISI DELLE TUE MOSSE CONTRO IL GIOCO PERFETTO'), `${what}: the analysis' title`);
  const columns = await page.$$eval('#analysis th[scope=col]', (ths) => ths.map((th) => th.textContent));
  check(JSON.stringify(columns) === JSON.stringify(['TURNO', 'LETTERA', 'MIGLIORE', 'METRI PERSI'].map((t) => inLanguage(language, t))), `${what}: the analysis' columns ${columns}`);
  const analysis = await textOf(page, '#analysis');
  check(analysis.includes(inLanguage(language, 'LETTERE VALUTATE: ')), `${what}: the analysis counts no rated letters: '${analysis.slice(0, 200)}'`);
  if (language !== 'it') {
    const shown = await bodyText(page);
    const italian = ['FINE GIOCO', 'VUOI GIOCARE', 'ANALISI DELLE TUE MOSSE', 'METRI PERSI', 'LETTERE VALUTATE', 'DISTANZA TOTALE', 'PERCORSO GIOCATORE', 'TURNO: ', 'Rivincita']
      .filter((t) => shown.includes(t));
    check(italian.length === 0, `${what}: Italian at the end of the match: ${italian}`);
  }
  await fits(page, `${what}, the end`);
  await page.screenshot({ path: join(out, `${language}-end.png`) });
  // The answer that means yes, in the page's language, goes back to the menu.
  await page.keyboard.press(yes);
  check(await page.$eval('#menu', (e) => !e.hidden), `${what}: '${yes}' at the end did not go to the menu`);
}

for (const language of ['en', 'it']) {
  await part(`a whole match by keys and its analysis, in ${language === 'en' ? 'English' : 'Italian'}`, async () => {
    const person = await newPerson(language === 'en' ? ['en-US', 'en'] : ['it-IT', 'it']);
    const page = await person.open();
    fetched.clear();
    await page.goto(`${origin}?tavola=7`);
    await ready(page);
    await menuIn(page, language, language);
    await fits(page, `${language}, the menu`);
    // The help: its title and paragraphs in the language, less those of the terminal only.
    await page.keyboard.press('b');
    const help = await page.$$eval('#help-text p', (ps) => ps.map((p) => p.textContent));
    const title = await textOf(page, '#help-title');
    const screens = language === 'it' ? italianTexts : englishScreens;
    check(screens.help[0].includes(`${title}\n`) && title.length > 5, `${language}: the help's title '${title}'`);
    check(help[0] === inLanguage(language, italianTexts.page.help[0]), `${language}: the help opens with '${help[0].slice(0, 60)}'`);
    const skipped = italianTexts.page.skipHelp.map((start) => inLanguage(language, start));
    check(help.length > italianTexts.page.help.length + 5 && !help.some((p) => skipped.some((s) => p.startsWith(s))),
      `${language}: the help holds ${help.length} paragraphs, those of the terminal only among them: ${help.filter((p) => skipped.some((s) => p.startsWith(s))).map((p) => p.slice(0, 30))}`);
    check(await page.$eval('#help-language', (b) => !b.hidden), `${language}: no switch in the help`);
    await page.keyboard.press('Escape');
    await playByKeys(page, language, language);
    const missing = [...fetched].filter((name) => !releaseFiles.has(name) && name !== 'release.json' && name !== 'sw.js');
    check(missing.length === 0, `${language}: the page fetched files that are not in its release: ${missing}`);
    await person.context.close();
  });
}

await part('the switch changes the language at once and is remembered after a reload', async () => {
  const person = await newPerson(['en-GB', 'en'], SIDEWAYS);
  let page = await person.open();
  await page.goto(origin);
  await ready(page);
  check(await textOf(page, '#language') === 'Italiano', `the English page's switch says '${await textOf(page, '#language')}'`);
  await page.click('#language');
  await page.waitForFunction(() => document.documentElement.lang === 'it');
  await menuIn(page, 'it', 'switched to Italian');
  check(await textOf(page, '#language') === 'English', `the Italian page's switch says '${await textOf(page, '#language')}'`);
  await page.reload();
  await ready(page);
  await menuIn(page, 'it', 'switched to Italian, reloaded');
  // In a match, from the help's switch: the board's words change with it.
  await page.keyboard.press('1');
  await page.keyboard.press('Enter');
  await waitForPerson(page);
  await page.evaluate(() => document.getElementById('help-dialog').showModal());
  await page.click('#help-language');
  await page.waitForFunction(() => document.documentElement.lang === 'en');
  check(await textOf(page, '#help-title') === englishScreens.help[0].split('\n').map((l) => l.trim()).find(Boolean), 'the help did not turn English');
  await page.keyboard.press('Escape');
  check(await textOf(page, '#prompt') === inLanguage('en', 'Tocca una lettera per partire'), `the prompt after the switch: '${await textOf(page, '#prompt')}'`);
  check((await textOf(page, '#player-total')).startsWith(inLanguage('en', 'DISTANZA TOTALE GIOCATORE> ')), 'the totals after the switch');
  const seen = await fits(page, 'sideways, English');
  check(seen.board, 'sideways, English: the board or the prompt out of view');
  await page.close();
  page = await person.open();
  await page.goto(origin);
  await ready(page);
  check(await page.evaluate(() => document.documentElement.lang) === 'en', 'a new tab after the switch back is not English');
  const resumedPrompt = await textOf(page, '#prompt');
  check(resumedPrompt === inLanguage('en', 'Tocca una lettera per partire'), `the match in a new tab is not English: '${resumedPrompt}'`);
  await person.context.close();
});

check(errors.length === 0, `errors in the browser: ${errors.join('; ')}`);
await browser.close();
server.close();
console.log(failures === 0 ? 'language test passed' : `language test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
