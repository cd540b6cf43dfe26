// SPDX-License-Identifier: GPL-3.0-or-later
// The page's JSON catalogue against gettext itself: every text in it is what the gettext
// program answers from the catalogue msgfmt built, and every translated text is there.
// Usage: node check_page_catalogue.mjs CONVERTER LANGUAGE.po LOCALE_DIR
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

const [converter, po, localeDir] = process.argv.slice(2);
const language = basename(po, '.po');
const scratch = mkdtempSync(join(tmpdir(), 'travolinde-page-catalogue-'));
let failures = 0;
const fail = (message) => {
  failures += 1;
  console.error(message);
};
try {
  const out = join(scratch, `${language}.json`);
  const made = spawnSync(process.execPath, [converter, po, out], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`the converter failed: ${made.stderr}`);
  const json = JSON.parse(readFileSync(out, 'utf8'));
  if (json.language !== language) fail(`language ${json.language}, not ${language}`);
  const environment = { LANGUAGE: language, LC_ALL: 'C.UTF-8', TEXTDOMAINDIR: localeDir, PATH: process.env.PATH };
  const ask = (program, args) => {
    const answer = spawnSync(program, ['--', 'travolinde', ...args], { env: environment, encoding: 'utf8' });
    if (answer.status !== 0) throw new Error(`${program} failed: ${answer.stderr}`);
    return answer.stdout;
  };
  const entries = Object.entries(json.messages);
  for (const [msgid, translation] of entries) {
    if (Array.isArray(translation)) {
      // The plural's Italian form is not in the JSON's key: English's two forms, 1 and 2.
      translation.forEach((form, index) => {
        const n = index === 0 ? 1 : 2;
        const expected = ask('ngettext', [msgid, `${msgid}-plural`, String(n)]);
        if (expected !== form) fail(`${JSON.stringify(msgid)} [${n}]: ${JSON.stringify(form)}, gettext ${JSON.stringify(expected)}`);
      });
    } else {
      const expected = ask('gettext', [msgid]);
      if (expected !== translation) fail(`${JSON.stringify(msgid)}: ${JSON.stringify(translation)}, gettext ${JSON.stringify(expected)}`);
    }
  }
  const statistics = spawnSync('msgfmt', ['--statistics', '-o', '/dev/null', po], { encoding: 'utf8' });
  const translated = Number((/(\d+) translated/.exec(statistics.stderr) ?? [])[1]);
  if (entries.length !== translated) fail(`${entries.length} texts in the JSON, ${translated} translated in ${po}`);
} catch (error) {
  fail(error.message);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
if (failures > 0) process.exit(1);
console.log(`${po}: the page's catalogue agrees with gettext`);
