// SPDX-License-Identifier: GPL-3.0-or-later
// A deal's short code as a person reads and types it: a whole number below 2^32 written in
// base 36. The board it stands for is the engine's to deal (the worker is handed the code).
// The board of the day is the code made of the local date, the same for everyone on that date.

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
