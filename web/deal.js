// SPDX-License-Identifier: GPL-3.0-or-later
// A deal's short code as the page shows and reads it. The board a code deals, and the seed it
// is dealt from, are the engine's alone (engine/deal_code.h): the worker's start takes the
// code itself. The engine reads and writes codes too (the worker's 'code' messages); these
// stay until the page takes them from there.

// Codes are whole numbers below 2^32, shown in capitals; anything else is no code.
export function codeText(run) {
  return Number(run).toString(36).toUpperCase();
}

export function parseCode(text) {
  if (typeof text !== 'string' || !/^[0-9A-Za-z]{1,7}$/.test(text.trim())) return null;
  const run = parseInt(text.trim(), 36);
  return run >= 0 && run < 2 ** 32 ? run : null;
}

export function randomCode() {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

// The local calendar date as YYYY-MM-DD, and the day's code: the date's digits as a number.
export function localDate(now = new Date()) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export function dayCode(date) {
  return Number(date.replaceAll('-', ''));
}

// The day before a YYYY-MM-DD date, for the days of the board of the day played in a row.
export function dayBefore(date) {
  const [y, m, d] = date.split('-').map(Number);
  return localDate(new Date(y, m - 1, d - 1, 12));
}
