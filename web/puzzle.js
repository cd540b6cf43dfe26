// SPDX-License-Identifier: GPL-3.0-or-later
// One puzzle attempt, as the page plays it: the puzzle as the engine writes it (one line of
// travolinde-solve --puzzles, or the worker's answer), the person's letter, what it cost.
// The share text says how it went, never the letters. The streak of the puzzle of the day
// lives in a small storage the page hands in ({ get(key), set(key, value) }). Pure but for
// that storage: no page, no engine.

const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

export function letterIndex(letter) {
  return typeof letter === 'string' && letter.length === 1 ? LETTERS.indexOf(letter.toUpperCase()) : -1;
}

// A fresh attempt.
export function startAttempt(puzzle) {
  return { puzzle, letter: null, loss: null, solved: false, done: false };
}

// The attempt after the person's letter: `refused` says why a letter was not taken ('done',
// 'not-a-letter', 'taken'); otherwise the letter, its exact cost in metres, whether it kept
// the value, and the answers and the perfect line to show.
export function answer(attempt, typed) {
  if (attempt.done) return { ...attempt, refused: 'done' };
  const i = letterIndex(typed);
  if (i < 0) return { ...attempt, refused: 'not-a-letter' };
  const loss = attempt.puzzle.losses[i];
  if (loss === null || loss === undefined) return { ...attempt, refused: 'taken' };
  return {
    ...attempt, refused: null, letter: LETTERS[i], loss, solved: loss === 0, done: true,
    answers: attempt.puzzle.answers, line: attempt.puzzle.line,
  };
}

// Every free letter with its cost, cheapest first, ties in alphabetical order.
export function costs(puzzle) {
  const list = [];
  puzzle.losses.forEach((loss, i) => {
    if (loss !== null) list.push({ letter: LETTERS[i], loss });
  });
  return list.sort((a, b) => a.loss - b.loss || a.letter.localeCompare(b.letter));
}

// The share text, from the page's texts: `texts.solved` and `texts.missed` with %s for the
// title and %d for the metres. The letters never appear.
export function shareText(attempt, title, texts) {
  if (!attempt.done) return '';
  const fill = (text, ...values) => {
    let k = 0;
    return text.replace(/%[sd]/g, () => String(values[k++]));
  };
  return attempt.solved ? fill(texts.solved, title) : fill(texts.missed, title, attempt.loss);
}

// The day before a YYYY-MM-DD date, by the calendar alone (no time zone can shift it).
export function dayBefore(date) {
  const [y, m, d] = date.split('-').map(Number);
  const t = new Date(Date.UTC(y, m - 1, d) - 86400000);
  const pad = (n) => String(n).padStart(2, '0');
  return `${t.getUTCFullYear()}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())}`;
}

const STREAK_KEY = 'travolinde.puzzle-streak';

// The streak as kept: { last, streak, best }; the days solved one after the other, the last
// solved date and the longest run.
export function readStreak(storage) {
  try {
    const kept = JSON.parse(storage.get(STREAK_KEY) ?? 'null');
    if (kept && typeof kept.streak === 'number' && typeof kept.best === 'number') return kept;
  } catch {
    // A broken value starts afresh.
  }
  return { last: null, streak: 0, best: 0 };
}

// After the puzzle of `date` is answered: a solved day after a solved yesterday adds one, a
// solved day after a gap starts at one, a missed day ends the run. Answering the same day
// again changes nothing. Returns the new streak, kept in `storage`.
export function recordDay(storage, date, solved) {
  const kept = readStreak(storage);
  if (kept.last === date || (kept.answered && kept.answered === date)) return kept;
  let next;
  if (!solved) next = { last: kept.last, streak: 0, best: kept.best, answered: date };
  else {
    const streak = kept.last === dayBefore(date) && kept.streak > 0 ? kept.streak + 1 : 1;
    next = { last: date, streak, best: Math.max(kept.best, streak), answered: date };
  }
  storage.set(STREAK_KEY, JSON.stringify(next));
  return next;
}
