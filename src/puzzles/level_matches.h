// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Puzzles from matches that two levels play on a dealt board: the batch of travolinde-solve
// and the puzzle of the day.

#include "puzzles/puzzle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace travolinde::puzzles {

// Two levels on the two sides of a match, and who opens it.
struct LevelPairing {
    int playerLevel = 7;
    int computerLevel = 6;
    Side opener = Side::Player;
};

// The pairings a batch of puzzles goes through, match after match: the rule levels only, whose
// letters are the same on every machine.
std::span<const LevelPairing> batchPairings();

// Every position of the match `pairing` plays on board `board` of run `seed` (the arena's
// match `board` of `--seed`), before each letter, with the players drawing from the
// generators of match `players` of the run.
std::vector<Match> levelMatchPositions(
    std::uint64_t seed, int board, int players, const LevelPairing& pairing);

// The instructive puzzles of that match, from the position with the most free letters down.
std::vector<Puzzle> levelMatchPuzzles(std::uint64_t seed, int board, int players,
    const LevelPairing& pairing, solver::Solver& solver, const PuzzleRules& rules = {});

// Puzzles of run `seed`, match after match from `firstBoard` (match k with pairing k of
// batchPairings(), in turn), until `count` are found: the same puzzles in the same order for
// the same seed on every machine.
std::vector<Puzzle> batchPuzzles(std::uint64_t seed, int firstBoard, int count,
    solver::Solver& solver, const PuzzleRules& rules = {});

} // namespace travolinde::puzzles
