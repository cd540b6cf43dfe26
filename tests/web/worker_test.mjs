// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's messages, as the page sends them, in headless Chromium: a match from a code and
// from the board of the day, a person's letter and the computer's answer, refusals that leave
// the state as it was, a resume, a match through the server, the code requests. The deal of
// a code is checked against the native arena's first board of a run seeded with that code.
//
//   node worker_test.mjs SITE_DIR NATIVE_ARENA

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from './static_site.mjs';

const [siteArg, arenaArg] = process.argv.slice(2);
if (!siteArg || !arenaArg) {
  console.error('uso: node worker_test.mjs SITE_DIR NATIVE_ARENA');
  process.exit(2);
}

let failures = 0;
let checks = 0;
function check(ok, what) {
  checks += 1;
  if (!ok) {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// The native deal: the cells of the first match of an arena run seeded with the code.
function nativeCells(code) {
  const dir = mkdtempSync(join(tmpdir(), 'travolinde-worker-'));
  try {
    const records = join(dir, 'records.jsonl');
    execFileSync(resolve(arenaArg), ['--seed', String(code), '--matches', '1', '--level', '1',
      '--opponent', 'nearest', '--records', records], { stdio: ['ignore', 'ignore', 'inherit'] });
    return JSON.parse(readFileSync(records, 'utf8').split('\n')[0]).cells;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const { server, origin } = await serveSite(resolve(siteArg));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // The browser's own request for an icon is no error of the worker's.
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) errors.push(message.text());
  });
  page.on('response', (response) => {
    if (response.status() >= 400 && !response.url().endsWith('/favicon.ico')) errors.push(`${response.status()} ${response.url()}`);
  });
  // A document of the site's origin that runs none of the page's own code.
  await page.goto(`${origin}release.json`);
  await page.evaluate(() => {
    window.inbox = [];
    window.worker = new Worker('/worker.js');
    window.worker.onmessage = (event) => window.inbox.push(event.data);
  });
  // Posts `message` and waits for `count` answers other than 'thinking'.
  async function exchange(message, count = 1) {
    return page.evaluate(async (sent, wanted) => {
      const from = window.inbox.length;
      if (sent) window.worker.postMessage(sent);
      const answers = () => window.inbox.slice(from).filter((m) => m.type !== 'thinking');
      const began = Date.now();
      while (answers().length < wanted && Date.now() - began < 20000) await new Promise((done) => setTimeout(done, 5));
      return answers();
    }, message, count);
  }
  const [ready] = await exchange(null, 1);
  check(ready && ready.type === 'ready', `the worker said ${JSON.stringify(ready)} first`);

  // A match on the board of a code, the person opening.
  const code = 20270105;
  const [started] = await exchange({ type: 'start', level: 1, opener: 1, code });
  const state = started.state;
  check(state.code === code && state.codeText === 'C2GIH', `the start's code: ${state.code} ${state.codeText}`);
  check(same(state.letters.map(([row, col]) => [row, col]), nativeCells(code)), 'the code deals the native arena\'s board');
  check(state.order === '' && same(state.next, { side: 'player', opening: true }), 'the person opens');
  check(state.free.length === 26 && state.free.every((metres) => metres === 0), 'every start letter costs nothing');
  check(same(state.seats, { player: 'person', computer: 'computer' }), 'the seats of a match against the computer');
  check(state.result === null && state.last === null, 'no result and no letter yet');

  // The person's letter, in lower case, then the computer's answer.
  const [mine, reply] = await exchange({ type: 'letter', letter: 'q' }, 2);
  check(mine.type === 'state' && mine.personLetter === 'q' && mine.state.order === 'Q', 'the person\'s letter is taken');
  check(same(mine.state.next, { side: 'computer', opening: true }), 'then the computer is asked');
  check(reply.type === 'state' && /^[A-Z]$/.test(reply.computerLetter), 'the computer answers a letter');
  const after = reply.state;
  check(after.order === `Q${reply.computerLetter}` && after.last.letter === reply.computerLetter, 'the letters in order');
  check(same(after.next, { side: 'player', opening: false }), 'then the person\'s letter of turn 1');
  check(after.free[16] === null && after.free.filter((metres) => metres === null).length === 2
    && after.free.every((metres) => metres === null || (Number.isInteger(metres) && metres > 0)), 'two letters taken, the rest priced from Q');

  // Refusals: the state as it was.
  for (const [letter, verdict] of [['Q', 'letter_taken'], ['5', 'bad_letter'], ['', 'bad_letter']]) {
    const [refused] = await exchange({ type: 'letter', letter });
    check(refused.type === 'refused' && refused.verdict === verdict, `"${letter}" refused as ${refused.verdict}`);
    check(same(refused.state, after), `"${letter}" leaves the state as it was`);
  }

  // A resume of the same letters, and one that does not replay.
  const [resumed] = await exchange({ type: 'resume', level: 1, opener: 1, code, letters: after.order });
  check(resumed.resumed === true && same(resumed.state, { ...after, last: resumed.state.last }), 'a resume gives the same state');
  const [broken] = await exchange({ type: 'resume', level: 1, opener: 1, code, letters: 'QQ' });
  check(broken.resumed === false && broken.state.order === '', 'a resume that does not replay is said, its fresh deal kept');

  // The board of the day, and the page of today still sending the seed it works out.
  const [daily] = await exchange({ type: 'start', level: 2, opener: 2, day: '2027-01-05' }, 2);
  check(daily.state.code === code && same(daily.state.letters, state.letters), 'the board of the day is its code\'s');
  const [seeded] = await exchange({ type: 'start', level: 1, opener: 1, seed: [0x17ad3cc9, 0x5b1f1bc5] });
  check(seeded.state.code === null && same(seeded.state.letters, state.letters), 'a seed still deals its board, with no code');
  const [fresh] = await exchange({ type: 'start', level: 1, opener: 1 });
  check(Number.isInteger(fresh.state.code) && fresh.state.code >= 0, 'a start with no code draws one');

  // A match through the server: its deal and letters as sent, every later letter the server's.
  const cells = state.letters.map(([row, col]) => [row, col]);
  const [joined] = await exchange({ type: 'start_on', cells, opener: 2, letters: 'AB' });
  check(joined.resumed === true && joined.state.order === 'AB' && joined.state.level === 0, 'a match through the server comes back');
  check(same(joined.state.seats, { player: 'server', computer: 'server' }) && joined.state.code === null, 'its seats are the server\'s');
  const [sent] = await exchange({ type: 'letter', letter: 'C' });
  check(sent.type === 'state' && sent.state.order === 'ABC', 'a letter the server sent is taken');
  const [personal] = await exchange({ type: 'letter', letter: 'D', from: 'person' });
  check(personal.type === 'refused' && personal.verdict === 'not_your_turn', 'a person\'s own letter is not the server\'s');

  // Codes.
  for (const [asked, expected, text] of [
    [{ type: 'code', day: '2027-01-05' }, code, 'C2GIH'],
    [{ type: 'code', text: ' c2gih ' }, code, 'C2GIH'],
    [{ type: 'code', text: '1Z141Z3' }, 4294967295, '1Z141Z3'],
    [{ type: 'code', text: 'no code' }, null, null],
    [{ type: 'code', day: '2027-13-01' }, null, null],
  ]) {
    const [answer] = await exchange(asked);
    check(answer.type === 'code' && answer.code === expected && answer.text === text, `${JSON.stringify(asked)} gives ${answer.code} ${answer.text}`);
  }
  const [drawn] = await exchange({ type: 'randomCode' });
  check(Number.isInteger(drawn.code) && drawn.text === drawn.code.toString(36).toUpperCase(), 'a fresh code and its text');
  check(errors.length === 0, `errors in the browser: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
