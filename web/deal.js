// SPDX-License-Identifier: GPL-3.0-or-later
// A deal's short code as a person reads and types it: a whole number below 2^32 written in
// base 36. The board it stands for, a fresh code and the board of the day (the same for
// everyone on one local date) are the engine's to deal: the worker is handed the code or the date.

// Codes are whole numbers below 2^32, shown in capitals; anything else is no code.
export function codeText(run) {
  return Number(run).toString(36).toUpperCase();
}

export function parseCode(text) {
  if (typeof text !== 'string' || !/^[0-9A-Za-z]{1,7}$/.test(text.trim())) return null;
  const run = parseInt(text.trim(), 36);
  return run >= 0 && run < 2 ** 32 ? run : null;
}

// The local calendar date as YYYY-MM-DD: the board of the day is the engine's for that date.
export function localDate(now = new Date()) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// The day before a YYYY-MM-DD date, for the days of the board of the day played in a row.
export function dayBefore(date) {
  const [y, m, d] = date.split('-').map(Number);
  return localDate(new Date(y, m - 1, d - 1, 12));
}
