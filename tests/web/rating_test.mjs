// SPDX-License-Identifier: GPL-3.0-or-later
// web/rating.js and web/puzzle.js under node --test: Glicko-2 against the paper's worked
// example and against a plain reading of its formulas; the puzzle attempt, its share text
// and the streak of the puzzle of the day.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const web = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');
const { glicko2, rate, newRatings, matchScore, PUZZLE_RD } = await import(join(web, 'rating.js'));
const { startAttempt, answer, shareText, recordDay, readStreak, dayBefore, costs } = await import(join(web, 'puzzle.js'));

test("Glickman's worked example", () => {
  const after = glicko2({ rating: 1500, rd: 200, volatility: 0.06 }, [
    { rating: 1400, rd: 30, score: 1 },
    { rating: 1550, rd: 100, score: 0 },
    { rating: 1700, rd: 300, score: 0 },
  ], 0.5);
  assert.ok(Math.abs(after.rating - 1464.06) < 0.01, `rating ${after.rating}`);
  assert.ok(Math.abs(after.rd - 151.52) < 0.01, `rd ${after.rd}`);
  assert.ok(Math.abs(after.volatility - 0.05999) < 0.00001, `volatility ${after.volatility}`);
});

// The paper's steps read plainly, the volatility's equation solved by bisection rather than
// the Illinois algorithm.
function plainGlicko2(p, results, tau) {
  const S = 173.7178;
  const mu = (p.rating - 1500) / S;
  const phi = p.rd / S;
  const gOf = (f) => 1 / Math.sqrt(1 + 3 * f * f / Math.PI ** 2);
  let v = 0;
  let d = 0;
  for (const r of results) {
    const mj = (r.rating - 1500) / S;
    const pj = r.rd / S;
    const E = 1 / (1 + Math.exp(-gOf(pj) * (mu - mj)));
    v += gOf(pj) ** 2 * E * (1 - E);
    d += gOf(pj) * (r.score - E);
  }
  v = 1 / v;
  const delta = v * d;
  const a = Math.log(p.volatility ** 2);
  const f = (x) => Math.exp(x) * (delta ** 2 - phi ** 2 - v - Math.exp(x)) / (2 * (phi ** 2 + v + Math.exp(x)) ** 2) - (x - a) / tau ** 2;
  let lo = a - 20;
  let hi = a + 20;
  for (let k = 0; k < 200; k++) {
    const mid = (lo + hi) / 2;
    if (f(mid) > 0) lo = mid;
    else hi = mid;
  }
  const sigma = Math.exp(lo / 2);
  const phiStar = Math.sqrt(phi ** 2 + sigma ** 2);
  const phiNew = 1 / Math.sqrt(1 / phiStar ** 2 + 1 / v);
  return { rating: 1500 + S * (mu + phiNew ** 2 * d), rd: S * phiNew, volatility: sigma };
}

test('Glicko-2 as its formulas read, on draws, upsets and one game', () => {
  const cases = [
    [{ rating: 1500, rd: 350, volatility: 0.06 }, [{ rating: 1500, rd: 80, score: 0.5 }]],
    [{ rating: 1200, rd: 120, volatility: 0.05 }, [{ rating: 2100, rd: 60, score: 1 }]], // an upset
    [{ rating: 1900, rd: 60, volatility: 0.09 }, [{ rating: 1300, rd: 200, score: 0 }, { rating: 1800, rd: 50, score: 0.5 }]],
  ];
  for (const [p, results] of cases) {
    const got = glicko2(p, results, 0.5);
    const want = plainGlicko2(p, results, 0.5);
    for (const key of ['rating', 'rd', 'volatility'])
      assert.ok(Math.abs(got[key] - want[key]) < 1e-4, `${key}: ${got[key]} against ${want[key]}`);
  }
  // A period with no game: only the deviation grows.
  const idle = glicko2({ rating: 1600, rd: 100, volatility: 0.06 }, []);
  assert.equal(idle.rating, 1600);
  assert.ok(Math.abs(idle.rd - Math.sqrt((100 / 173.7178) ** 2 + 0.06 ** 2) * 173.7178) < 1e-9);
});

test('a level match and a puzzle move their own rating; a friend match neither', () => {
  const levels = { 1: { rating: 1000, rd: 40 }, 7: { rating: 1700, rd: 40 } };
  const start = newRatings();
  const won = rate(start, { kind: 'level', level: 7, score: matchScore(70, 80), when: 1 }, levels);
  assert.ok(won.matches.rating > 1500);
  assert.deepEqual(won.puzzles, start.puzzles);
  assert.equal(won.matches.history.length, 1);
  const solved = rate(won, { kind: 'puzzle', rating: 1650, solved: true, when: 2 }, levels);
  assert.deepEqual(solved.matches, won.matches);
  const want = glicko2(start.puzzles, [{ rating: 1650, rd: PUZZLE_RD, score: 1 }]);
  assert.ok(Math.abs(solved.puzzles.rating - want.rating) < 1e-9);
  assert.equal(rate(solved, { kind: 'friend', score: 1 }, levels), solved);
  assert.deepEqual(start, newRatings(), 'the ratings given were changed');
  assert.equal(matchScore(80, 80), 0.5);
  assert.equal(matchScore(81, 80), 0);
});

// A puzzle as travolinde-solve writes it, cut to what the page reads.
const puzzle = {
  losses: [5, null, 0, 3, 3, null, 0, ...Array(19).fill(null)], answers: 'CG', line: 'C', nearest: 'A',
};

test('an attempt: a wrong letter told its exact cost, a right one solved, taken letters refused', () => {
  const a = startAttempt(puzzle);
  assert.equal(answer(a, 'B').refused, 'taken');
  assert.equal(answer(a, '7').refused, 'not-a-letter');
  const wrong = answer(a, 'a');
  assert.deepEqual([wrong.letter, wrong.loss, wrong.solved, wrong.done, wrong.answers], ['A', 5, false, true, 'CG']);
  assert.equal(answer(wrong, 'C').refused, 'done');
  assert.equal(answer(a, 'g').solved, true);
  assert.deepEqual(costs(puzzle).map((c) => c.letter).join(''), 'CGDEA');
  const texts = { solved: 'TRAVOLINDE, %s: RISOLTO.', missed: 'TRAVOLINDE, %s: %d METRI DI TROPPO.' };
  const share = shareText(wrong, 'PROBLEMA DEL 2027-03-05', texts);
  assert.equal(share, 'TRAVOLINDE, PROBLEMA DEL 2027-03-05: 5 METRI DI TROPPO.');
  // No letter of the board in the share, beyond the fixed words: the answer is not said.
  assert.ok(!/\b[CG]\b/.test(share));
});

test('the streak: days in a row, a gap, a miss, the same day twice', () => {
  const store = new Map();
  const storage = { get: (k) => store.get(k) ?? null, set: (k, v) => store.set(k, v) };
  assert.equal(dayBefore('2027-03-01'), '2027-02-28');
  assert.equal(dayBefore('2028-03-01'), '2028-02-29');
  assert.equal(dayBefore('2027-01-01'), '2026-12-31');
  assert.equal(recordDay(storage, '2027-03-04', true).streak, 1);
  assert.equal(recordDay(storage, '2027-03-05', true).streak, 2);
  assert.equal(recordDay(storage, '2027-03-05', false).streak, 2, 'the same day again changed it');
  assert.equal(recordDay(storage, '2027-03-07', true).streak, 1, 'a gap kept the run');
  assert.equal(recordDay(storage, '2027-03-08', false).streak, 0);
  assert.equal(recordDay(storage, '2027-03-09', true).streak, 1, 'a miss kept the run');
  assert.equal(readStreak(storage).best, 2);
  store.set('travolinde.puzzle-streak', '{broken');
  assert.deepEqual(readStreak(storage), { last: null, streak: 0, best: 0 });
});
