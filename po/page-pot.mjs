#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The page's own words as template entries: every text of web/texts.json that the programs'
// template does not already hold, once each, in the order of the file, referenced to
// web/texts.json. The screens the terminal composes of many texts (the help pages, the
// information and the who-starts screen) are left out: the page keeps their English copy,
// written by the terminal, in web/texts.en.json. A text the page fills in (%d, %s, %c, in
// that order) is marked c-format, so that msgfmt --check holds each translation to them.
// The entries have no header: msgcat joins them to xgettext's template.
// Usage: node page-pot.mjs TEXTS.json SOURCES.pot [OUT.pot]
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';
import { readCatalogue } from './po-to-json.mjs';

// The composed screens, whole terminal screens rather than texts of the catalogue.
export const COMPOSED = ['help', 'information', 'whoStarts'];

export function pageTexts(texts) {
  const found = [];
  const walk = (value) => {
    if (typeof value === 'string') found.push(value);
    else if (Array.isArray(value)) value.forEach(walk);
    else if (value && typeof value === 'object') Object.values(value).forEach(walk);
  };
  for (const [key, value] of Object.entries(texts)) if (!COMPOSED.includes(key)) walk(value);
  return found;
}

function quote(text) {
  const escaped = text.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\t/g, '\\t');
  const lines = escaped.split('\n');
  if (lines.length === 1) return `"${escaped}"`;
  return ['""', ...lines.map((line, i) => `"${line}${i < lines.length - 1 ? '\\n' : ''}"`)].join('\n');
}

export function pagePot(texts, sourcesPot) {
  const known = new Set(readCatalogue(sourcesPot, 'sources').map((e) => e.msgid));
  const seen = new Set();
  const entries = [];
  for (const text of pageTexts(texts)) {
    if (text === '' || known.has(text) || seen.has(text)) continue;
    seen.add(text);
    const lines = ['#: web/texts.json'];
    if (/%[dcs]/.test(text)) lines.push('#, c-format');
    lines.push(`msgid ${quote(text)}`, 'msgstr ""');
    entries.push(lines.join('\n'));
  }
  return entries.join('\n\n') + '\n';
}

if (process.argv[1] && import.meta.url.endsWith(basename(process.argv[1]))) {
  const [textsFile, sourcesFile, out] = process.argv.slice(2);
  if (!textsFile || !sourcesFile) {
    process.stderr.write('usage: node page-pot.mjs TEXTS.json SOURCES.pot [OUT.pot]\n');
    process.exit(2);
  }
  const pot = pagePot(JSON.parse(readFileSync(textsFile, 'utf8')), readFileSync(sourcesFile, 'utf8'));
  if (out) writeFileSync(out, pot);
  else process.stdout.write(pot);
}
