#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// One language's catalogue for the page: po/<language>.po turned into the JSON the page loads,
//   {"language": "en", "plural": "nplurals=2; plural=(n != 1);",
//    "messages": {"<Italian text>": "<translation>" or ["<form 0>", "<form 1>", ...]}}
// Texts with a context are keyed "<context>\u0004<Italian text>", as gettext keys them. Fuzzy
// and untranslated texts are left out: the page shows the Italian text for them, as the
// terminal does. Usage: node po-to-json.mjs LANGUAGE.po OUT.json
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const escapes = { n: '\n', t: '\t', r: '\r', a: '\x07', b: '\b', f: '\f', v: '\v', '"': '"', '\\': '\\' };

// The text of one quoted line of a .po file, its C escapes undone.
function unquote(line, where) {
  const match = /^"(.*)"\s*$/.exec(line);
  if (!match) throw new Error(`${where}: not a quoted string: ${line}`);
  return match[1].replace(/\\(x[0-9a-fA-F]{1,2}|[0-7]{1,3}|.)/g, (_, code) => {
    if (code[0] === 'x') return String.fromCharCode(parseInt(code.slice(1), 16));
    if (/^[0-7]/.test(code)) return String.fromCharCode(parseInt(code, 8));
    if (code in escapes) return escapes[code];
    throw new Error(`${where}: unknown escape \\${code}`);
  });
}

export function readCatalogue(text, name = 'catalogue') {
  const entries = [];
  let entry = null;
  let field = null;
  const finish = () => {
    if (entry && entry.msgid !== undefined) entries.push(entry);
    entry = null;
    field = null;
  };
  text.split(/\r?\n/).forEach((raw, index) => {
    const where = `${name}:${index + 1}`;
    const line = raw.trim();
    if (line === '') return finish();
    if (line.startsWith('#~')) return; // an obsolete text, kept for translators only
    if (line.startsWith('#')) {
      if (entry && entry.msgid !== undefined) finish();
      entry ??= { flags: [], msgstr: [] };
      if (line.startsWith('#,')) entry.flags.push(...line.slice(2).split(',').map((f) => f.trim()));
      return;
    }
    const keyword = /^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$/.exec(line);
    if (keyword) {
      const [, key, form, quoted] = keyword;
      if ((key === 'msgctxt' || key === 'msgid') && entry && entry.msgid !== undefined) finish();
      entry ??= { flags: [], msgstr: [] };
      if (key.startsWith('msgstr')) {
        const at = form === undefined ? 0 : Number(form);
        entry.msgstr[at] = unquote(quoted, where);
        field = (value) => { entry.msgstr[at] += value; };
      } else {
        entry[key] = unquote(quoted, where);
        field = (value) => { entry[key] += value; };
      }
      return;
    }
    if (line.startsWith('"') && field) return field(unquote(line, where));
    throw new Error(`${where}: unreadable line: ${raw}`);
  });
  finish();
  return entries;
}

export function catalogueJson(text, name) {
  const entries = readCatalogue(text, name);
  const header = entries.find((e) => e.msgid === '' && e.msgctxt === undefined);
  const headerText = header ? header.msgstr[0] ?? '' : '';
  const field = (key) => (new RegExp(`^${key}:\\s*(.*)$`, 'm').exec(headerText) ?? [])[1]?.trim();
  const messages = {};
  for (const e of entries) {
    if (e === header || e.flags.includes('fuzzy')) continue;
    const forms = e.msgstr.filter((s) => s !== undefined);
    if (forms.length === 0 || forms.some((s) => s === '')) continue;
    const key = e.msgctxt === undefined ? e.msgid : `${e.msgctxt}\u0004${e.msgid}`;
    messages[key] = e.msgid_plural === undefined ? forms[0] : forms;
  }
  return {
    language: field('Language') || basename(name, '.po'),
    plural: field('Plural-Forms') ?? 'nplurals=2; plural=(n != 1);',
    messages,
  };
}

// The languages the page offers, each by its own name (its translation of the page's name of
// Italian, "Italiano"), and those with the terminal's screens beside the page's texts:
//   {"languages": [{"code": "en", "name": "English"}], "screens": ["en"]}
export function languagesJson(catalogues, screens) {
  const languages = catalogues.map(({ name, text }) => {
    const json = catalogueJson(text, name);
    return { code: json.language, name: json.messages.Italiano ?? json.language };
  });
  return { languages, screens };
}

function writeWhole(target, value) {
  // Whole or not at all: the page never loads half a catalogue.
  const scratch = `${target}.part`;
  writeFileSync(scratch, JSON.stringify(value, null, 1) + '\n');
  renameSync(scratch, target);
}

if (process.argv[1] && import.meta.url.endsWith(basename(process.argv[1])) && process.argv[2] === '--languages') {
  // node po-to-json.mjs --languages OUT.json SCREENS LANGUAGE.po...  (SCREENS: "en,fr" or "-")
  const [target, screens, ...sources] = process.argv.slice(3);
  writeWhole(target, languagesJson(sources.map((name) => ({ name, text: readFileSync(name, 'utf8') })),
    screens === '-' ? [] : screens.split(',')));
} else if (process.argv[1] && import.meta.url.endsWith(basename(process.argv[1]))) {
  const [source, target] = process.argv.slice(2);
  if (!source || !target) {
    process.stderr.write('usage: node po-to-json.mjs LANGUAGE.po OUT.json\n');
    process.exit(2);
  }
  try {
    writeWhole(target, catalogueJson(readFileSync(source, 'utf8'), source));
  } catch (error) {
    process.stderr.write(`po-to-json: ${error.message}\n`);
    process.exit(1);
  }
}
