// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A match with a level's working memory beside it, the way the level's player keeps them, so
// the rules' tests can set and read both through one name.

#include "ai/letter_pool.h"
#include "ai/look_ahead.h"
#include "ai/sampled_search.h"
#include "ai/tour_rule.h"
#include "engine/match.h"

namespace travolinde::testing {

struct Level7Match : Match, LetterPool {
    Level7Match() = default;
    Level7Match(const Match& match)
        : Match(match)
    {
    }
};

struct TourMatch : Match, TourTables {
    TourMatch() = default;
    TourMatch(const Match& match)
        : Match(match)
    {
    }
};

inline void compactPool(Level7Match& m)
{
    travolinde::compactPool(m, m);
}
inline Proposal lookAheadSearch(Level7Match& m)
{
    return travolinde::lookAheadSearch(m, m);
}
inline Proposal sampledSearch(Level7Match& m, Random& random)
{
    return travolinde::sampledSearch(m, m, random);
}
inline int sampleBudget(const Level7Match& m)
{
    return travolinde::sampleBudget(m, m);
}
inline char tourRule(TourMatch& m)
{
    return travolinde::tourRule(m, m);
}
inline RectangleBest tourRuleSearch(TourMatch& m)
{
    return travolinde::tourRuleSearch(m, m);
}

} // namespace travolinde::testing
