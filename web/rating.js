// SPDX-License-Identifier: GPL-3.0-or-later
// A player's ratings, by Glicko-2 (Glickman, "Example of the Glicko-2 system"): one from the
// matches against the computer's levels, each level a fixed opponent at its rating from the
// arena's fit (data/level_ratings.json), and one from the puzzles, each puzzle an opponent at
// its own rating. A match against a friend moves neither. Pure functions, no page: a rating
// in, the new rating out.

// The scale's factor between the Glicko and the Glicko-2 units.
const SCALE = 173.7178;
// A new player: the usual start of the system.
export const NEW_RATING = Object.freeze({ rating: 1500, rd: 350, volatility: 0.06 });
// The system's constant: how much the volatility may change at one result.
export const TAU = 0.5;
// How sure an opponent's rating is: a level's from the arena's fit is given with it; a
// puzzle's is a fixed guess.
export const PUZZLE_RD = 80;
// The largest deviation a rating keeps, however long unplayed.
const MOST_RD = 350;
const EPSILON = 0.000001;

function g(phi) {
  return 1 / Math.sqrt(1 + (3 * phi * phi) / (Math.PI * Math.PI));
}

function expected(mu, muJ, phiJ) {
  return 1 / (1 + Math.exp(-g(phiJ) * (mu - muJ)));
}

// The new volatility, by the Illinois algorithm of the paper's step 5.
function newVolatility(phi, sigma, v, delta, tau) {
  const a = Math.log(sigma * sigma);
  const f = (x) => {
    const ex = Math.exp(x);
    return (ex * (delta * delta - phi * phi - v - ex)) / (2 * (phi * phi + v + ex) ** 2) - (x - a) / (tau * tau);
  };
  let A = a;
  let B;
  if (delta * delta > phi * phi + v) {
    B = Math.log(delta * delta - phi * phi - v);
  } else {
    let k = 1;
    while (f(a - k * tau) < 0) k += 1;
    B = a - k * tau;
  }
  let fA = f(A);
  let fB = f(B);
  while (Math.abs(B - A) > EPSILON) {
    const C = A + ((A - B) * fA) / (fB - fA);
    const fC = f(C);
    if (fC * fB <= 0) {
      A = B;
      fA = fB;
    } else {
      fA /= 2;
    }
    B = C;
    fB = fC;
  }
  return Math.exp(A / 2);
}

// One rating period: `player` ({ rating, rd, volatility }) after `results`, each
// { rating, rd, score } with score 1 for a win, 0.5 a draw, 0 a loss. No results: only the
// deviation grows, as the paper says of a period without games.
export function glicko2(player, results, tau = TAU) {
  const mu = (player.rating - 1500) / SCALE;
  const phi = player.rd / SCALE;
  const sigma = player.volatility;
  if (results.length === 0) {
    const grown = Math.sqrt(phi * phi + sigma * sigma) * SCALE;
    return { rating: player.rating, rd: Math.min(grown, MOST_RD), volatility: sigma };
  }
  let vInverse = 0;
  let sum = 0;
  for (const { rating, rd, score } of results) {
    const muJ = (rating - 1500) / SCALE;
    const phiJ = rd / SCALE;
    const e = expected(mu, muJ, phiJ);
    vInverse += g(phiJ) ** 2 * e * (1 - e);
    sum += g(phiJ) * (score - e);
  }
  const v = 1 / vInverse;
  const delta = v * sum;
  const sigmaNew = newVolatility(phi, sigma, v, delta, tau);
  const phiStar = Math.sqrt(phi * phi + sigmaNew * sigmaNew);
  const phiNew = 1 / Math.sqrt(1 / (phiStar * phiStar) + 1 / v);
  const muNew = mu + phiNew * phiNew * sum;
  return { rating: SCALE * muNew + 1500, rd: Math.min(SCALE * phiNew, MOST_RD), volatility: sigmaNew };
}

// The score of a match for the person: the shorter path wins.
export function matchScore(personTotal, otherTotal) {
  return personTotal < otherTotal ? 1 : personTotal === otherTotal ? 0.5 : 0;
}

// Both ratings of a person with their histories, as the page keeps them.
export function newRatings() {
  return { matches: { ...NEW_RATING, history: [] }, puzzles: { ...NEW_RATING, history: [] } };
}

function step(kept, opponent, score, when) {
  const next = glicko2(kept, [{ ...opponent, score }]);
  return { ...next, history: [...kept.history, { when, rating: next.rating, rd: next.rd }] };
}

// The ratings after one event, each its own period:
//   { kind: 'level', level, score, when }: a match against a level, rated from `levels`
//     ({ "1": { rating, rd }, ... }, the arena's fit);
//   { kind: 'puzzle', rating, solved, when }: a puzzle at its rating, solved or not;
//   { kind: 'friend' } and anything else: nothing moves.
// The ratings given are not changed.
export function rate(ratings, event, levels) {
  if (event.kind === 'level') {
    const level = levels && levels[String(event.level)];
    if (!level) return ratings;
    return { ...ratings, matches: step(ratings.matches, level, event.score, event.when ?? null) };
  }
  if (event.kind === 'puzzle') {
    const opponent = { rating: event.rating, rd: PUZZLE_RD };
    return { ...ratings, puzzles: step(ratings.puzzles, opponent, event.solved ? 1 : 0, event.when ?? null) };
  }
  return ratings;
}

// A rating as the menu shows it: whole points, and "?" while it is still provisional.
export function ratingText(kept) {
  return `${Math.round(kept.rating)}${kept.rd > 110 ? '?' : ''}`;
}
