// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/player.h"

#include <memory>

namespace travolinde {

struct Random;

// A level's rule for its start letter: a free letter of the match.
using OpeningRule = char (*)(const Match& match, Random& random);

// A level's rule for its letters of turns 1 to 12, with whatever working memory the level
// keeps for the whole match. The rule plays the side whose pick it is (`match.mover()`);
// `side` is that same side, for the observer.
struct MoveRule {
    virtual ~MoveRule() = default;
    virtual char choose(const Match& match, Random& random, MatchObserver& observer, Side side) = 0;
};

using MoveRuleMaker = std::unique_ptr<MoveRule> (*)();

// The openings of levels 1 to 7, and their move rules, each a fresh working memory.
char openRandomRule(const Match& match, Random& random);
char openCentreRule(const Match& match, Random& random);
char openQuadrantRule(const Match& match, Random& random);
char openFrameRule(const Match& match, Random& random);
std::unique_ptr<MoveRule> nearestMoves();
std::unique_ptr<MoveRule> centreMoves();
std::unique_ptr<MoveRule> rectangleMoves();
std::unique_ptr<MoveRule> tourMoves();
std::unique_ptr<MoveRule> combinedMoves();

// A computer level as a player: its opening, then its move rule, drawing from `random`, on
// whichever side of the match it sits.
class ComputerPlayer final : public Player {
public:
    ComputerPlayer(OpeningRule opening, std::unique_ptr<MoveRule> moves, Random& random);
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;

private:
    OpeningRule opening_;
    std::unique_ptr<MoveRule> moves_;
    Random& random_;
};

} // namespace travolinde
