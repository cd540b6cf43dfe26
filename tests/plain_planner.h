// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "level_memory.h"

// Level 7's planner read word for word, path by path with nothing kept between paths: the
// reference the fast searches are checked and timed against.

#include "ai/letter_pool.h"
#include "ai/proposal.h"
#include "engine/distance.h"
#include "engine/match.h"
#include "platform/random.h"

#include <ostream>

namespace travolinde {

// Readable test failures: the letter and its cell.
inline void PrintTo(const Proposal& proposal, std::ostream* out)
{
    *out << "'" << proposal.letter << "' at (" << proposal.cell.row << ", " << proposal.cell.col
         << ")";
}

} // namespace travolinde

namespace travolinde::testing {

// Both cells are looked up again on each call, so the length follows the match as it stands and
// nothing needs refreshing.
inline double plainLeg(const Match& match, char from, char to)
{
    const int a = letterIndex(from);
    const int b = letterIndex(to);
    return cellDistance(letterCell(match, a).row, letterCell(match, a).col,
        letterCell(match, b).row, letterCell(match, b).col);
}

// The length of candidatePath[0] -> [1] -> ... -> [legs], summed from 0.0 in path order.
inline double plainPathLength(const Level7Match& match, int legs)
{
    double length = 0.0;
    // Keep this order of additions: floating-point sums can differ in their last bits when
    // regrouped, and that could change which path wins a near tie.
    for (int q = 1; q <= legs; ++q)
        length += plainLeg(match, match.candidatePath[q - 1], match.candidatePath[q]);
    return length;
}

inline Proposal plainProposal(const Match& match, char letter)
{
    const int i = letterIndex(letter);
    return {letter, {letterCell(match, i).row, letterCell(match, i).col}};
}

// Tries each ordered choice of five different pool slots; a pool of 8 gives 8*7*6*5*4 = 6720
// paths. With fewer than five letters no path is complete and the default proposal comes back.
inline Proposal plainLookAheadSearch(Level7Match& match)
{
    match.candidatePath[0] = lastLetter(match, Side::Computer);
    compactPool(match);
    const int n = match.poolSize;
    // Also a ceiling: a path of 1000 or longer is never taken.
    double best = 1000.0;
    Proposal proposal;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            for (int k = 0; k < n; ++k) {
                if (k == i || k == j)
                    continue;
                for (int l = 0; l < n; ++l) {
                    if (l == i || l == j || l == k)
                        continue;
                    for (int m = 0; m < n; ++m) {
                        if (m == i || m == j || m == k || m == l)
                            continue;
                        match.candidatePath[1] = match.letterPool[i];
                        match.candidatePath[2] = match.letterPool[j];
                        match.candidatePath[3] = match.letterPool[k];
                        match.candidatePath[4] = match.letterPool[l];
                        match.candidatePath[5] = match.letterPool[m];
                        const double length = plainPathLength(match, 5);
                        // Strictly shorter, so among equal lengths the first path in loop order
                        // stays; the nesting and the pool's order therefore decide ties.
                        if (length < best) {
                            best = length;
                            // Only the first step is proposed; the other four just weigh it.
                            proposal = plainProposal(match, match.letterPool[i]);
                        }
                    }
                }
            }
        }
    return proposal;
}

inline Proposal plainSampledSearch(Level7Match& match, Random& random)
{
    match.candidatePath[0] = lastLetter(match, Side::Computer);
    // Turns 8 to 12 read entries 0 to 4 when the computer opened, otherwise 5 to 9: turn 10 reads
    // entry 2 or 7.
    const int budget
        = match.trialCounts[match.opener == Side::Computer ? match.turn - 8 : 5 + match.turn - 8];
    compactPool(match);
    const int n = match.poolSize;
    // Five steps on turn 8, down to one on turn 12. The pool must hold at least this many letters.
    const int steps = 13 - match.turn;
    double best = 1000.0;
    Proposal proposal;
    for (int trial = 0; trial < budget; ++trial) {
        for (int q = 1; q <= steps; ++q) {
            // Draws without repeats: the last live letter fills the drawn slot. From A B C D,
            // drawing slot 1 takes B and leaves A D C.
            const int r = random.below(match.poolSize);
            match.candidatePath[q] = match.letterPool[r];
            --match.poolSize;
            match.letterPool[r] = match.letterPool[match.poolSize];
        }
        const double length = plainPathLength(match, steps);
        if (length < best) {
            best = length;
            proposal = plainProposal(match, match.candidatePath[1]);
        }
        // Puts the drawn letters back in the freed tail: with n = 10 and 3 steps, slots 7 to 9.
        // The pool's order changes, which affects what later draws pick. This must come before the
        // size is reset and the path blanked.
        for (int q = 1; q <= steps; ++q)
            match.letterPool[match.poolSize + q - 1] = match.candidatePath[q];
        match.poolSize = n;
        for (int q = 1; q <= 5; ++q)
            match.candidatePath[q] = ' ';
    }
    return proposal;
}

} // namespace travolinde::testing
