// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/match.h"
#include "engine/player.h"
#include "platform/random.h"

namespace travolinde {

// A side that takes a free letter at random every time, its start letter too: the arena's
// weakest opponent, and the other side of matches played in tests.
class RandomLetterPlayer final : public Player {
public:
    explicit RandomLetterPlayer(Random& random)
        : random_(random)
    {
    }
    Answer choose(const Match& match, Side, bool, MatchObserver&) override
    {
        return Answer::take(letterIndex(randomFreeLetter(match, random_)));
    }

private:
    Random& random_;
};

} // namespace travolinde
