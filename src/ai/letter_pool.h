// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"

#include <array>

namespace travolinde {

// Level 7's working memory for a whole match. The pool holds the letters the planner still
// counts on, in `letterPool` positions 0 to `poolSize` - 1: A..Z at the start of every
// match; its order decides which of two equally short look-ahead paths wins, so it is never
// sorted. `candidatePath` is the last path the planner looked at, from the computer's
// letter; `trialCounts` the samples of turns 8 to 10, computer opening first.
struct LetterPool {
    LetterPool();
    std::array<char, kLetters> letterPool {};
    int poolSize = kLetters;
    std::array<char, 6> candidatePath {};
    std::array<int, 10> trialCounts {};
};

// Drops every used letter from the live pool, taking the letters in alphabetical order and
// filling each gap with the last live entry.
void compactPool(const Match& match, LetterPool& pool);

} // namespace travolinde
