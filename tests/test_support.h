// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small fixtures shared by the tests and the benchmarks.

#include "engine/match.h"
#include "scripted_random.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <vector>

namespace travolinde::testing {

struct Placed {
    char letter;
    int row;
    int col;
};

// A fresh match with no letter on the board.
inline Match blankMatch(int level = 1, Side opener = Side::Player)
{
    return emptyMatch(level, opener);
}

inline void putLetter(Match& match, char letter, int row, int col)
{
    match.board[row][col] = letter;
    match.position.cells[letter - 'A'] = {row, col};
}

// Sets whether a letter is free, whatever the paths say: a fixture, not a pick.
inline void setFree(Match& match, int letter, bool free)
{
    const std::uint32_t bit = std::uint32_t {1} << letter;
    match.position.freeMask = free ? match.position.freeMask | bit : match.position.freeMask & ~bit;
}

// A match holding only the listed letters, the computer to pick; every letter not listed
// counts as used, so the rules see exactly these candidates.
inline Match matchWith(
    const std::vector<Placed>& letters, int level = 1, Side opener = Side::Player)
{
    Match match = emptyMatch(level, opener);
    match.position.freeMask = 0;
    match.position.mover = Side::Computer;
    for (const Placed& p : letters) {
        putLetter(match, p.letter, p.row, p.col);
        setFree(match, p.letter - 'A', true);
    }
    return match;
}

// A match holding free letters A, B, C... on the listed cells, in that order, with the computer
// standing on `home`.
inline Match matchFrom(Cell home, std::initializer_list<Cell> cells, int level)
{
    std::vector<Placed> letters;
    char letter = 'A';
    for (const Cell& cell : cells)
        letters.push_back({letter++, cell.row, cell.col});
    Match match = matchWith(letters, level);
    match.computer().row = home.row;
    match.computer().col = home.col;
    return match;
}

// Marks a letter as taken, as the game does: its flag cleared, the board left as dealt.
inline void markUsed(Match& match, char letter)
{
    setFree(match, letter - 'A', false);
}

// A whole random board as the game deals it.
inline Match randomMatch(std::uint64_t seed, int level = 1, Side opener = Side::Player)
{
    ScriptedRandom random({}, seed);
    return dealMatch(random, level, opener);
}

// How many random cases a differential check runs: a CI-sized count by default, the full
// count when TRAVOLINDE_FULL_CHECKS is set in the environment.
inline bool fullChecks()
{
    const char* full = std::getenv("TRAVOLINDE_FULL_CHECKS");
    return full && *full && *full != '0';
}

inline int checkCount(int ciCount, int fullCount)
{
    return fullChecks() ? fullCount : ciCount;
}

} // namespace travolinde::testing
