// SPDX-License-Identifier: GPL-3.0-or-later
// A deal's short code and the seed the engine deals it from. A code is the seed of a run of
// the arena (`travolinde-arena --seed CODE` deals the same board as its first match), written
// in base 36; the page hands the engine that first match's board seed. The board of the day
// is the code made of the local date, the same for everyone on that date.

const MASK = (1n << 64n) - 1n;

function splitMix64(value) {
  let x = (value + 0x9e3779b97f4a7c15n) & MASK;
  x = ((x ^ (x >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK;
  x = ((x ^ (x >> 27n)) * 0x94d049bb133111ebn) & MASK;
  return x ^ (x >> 31n);
}

// The board generator's seed of match 0 of a run seeded `run`, as the arena derives it.
export function boardSeed(run) {
  return splitMix64((splitMix64(splitMix64(BigInt(run)) ^ 0n) + 0n) & MASK);
}

// The two 32-bit halves the worker takes.
export function seedHalves(seed) {
  return [Number(seed >> 32n), Number(seed & 0xffffffffn)];
}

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
