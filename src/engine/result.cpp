// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/result.h"

#include "engine/match.h"

namespace travolinde {

// Compares the totals without asking whether the match is over: computer 310 against player 325
// gives ComputerWins, even midway.
Result matchResult(const Match& match)
{
    if (match.computer().total == match.player().total)
        return Result::Draw;
    return match.computer().total < match.player().total ? Result::ComputerWins
                                                         : Result::PlayerWins;
}

} // namespace travolinde
