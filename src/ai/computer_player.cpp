// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/computer_player.h"

#include "ai/centre_rule.h"
#include "ai/combined_rule.h"
#include "ai/letter_pool.h"
#include "ai/nearest_rule.h"
#include "ai/openings.h"
#include "ai/rectangle_rule.h"
#include "ai/tour_rule.h"

#include <stdexcept>

namespace travolinde {

namespace {

struct NearestMoves final : MoveRule {
    char choose(const Match& match, Random&, MatchObserver&, Side) override
    {
        return nearestRule(match);
    }
};

struct CentreMoves final : MoveRule {
    char choose(const Match& match, Random&, MatchObserver&, Side) override
    {
        return centreRule(match);
    }
};

// Keeps nothing between picks: the answer comes from the match alone, and the other arguments are
// ignored.
struct RectangleMoves final : MoveRule {
    char choose(const Match& match, Random&, MatchObserver&, Side) override
    {
        return rectangleRule(match);
    }
};

struct TourMoves final : MoveRule {
    // A member rather than a local, so every pick made through this object is handed the same
    // tables.
    TourTables tables;
    char choose(const Match& match, Random&, MatchObserver&, Side) override
    {
        return tourRule(match, tables);
    }
};

struct CombinedMoves final : MoveRule {
    // Shared by both planner searches, the look-ahead of turns 3 to 7 and the sampled search from
    // turn 8 on. The nearest-letter turns leave it untouched.
    LetterPool pool;
    char choose(const Match& match, Random& random, MatchObserver& observer, Side side) override
    {
        return combinedRule(match, pool, random, observer, side);
    }
};

} // namespace

char openRandomRule(const Match& match, Random& random)
{
    return openRandom(match, random);
}

// The unused generator keeps the signature equal to OpeningRule, so the function can be passed as
// that plain pointer.
char openCentreRule(const Match& match, Random&)
{
    return openCentre(match);
}

char openQuadrantRule(const Match& match, Random&)
{
    return openQuadrant(match);
}

char openFrameRule(const Match& match, Random&)
{
    return openFrame(match);
}

std::unique_ptr<MoveRule> nearestMoves()
{
    return std::make_unique<NearestMoves>();
}

std::unique_ptr<MoveRule> centreMoves()
{
    return std::make_unique<CentreMoves>();
}

std::unique_ptr<MoveRule> rectangleMoves()
{
    return std::make_unique<RectangleMoves>();
}

// Each call makes a new object with its own tables, so two players built from separate calls share
// no working memory.
std::unique_ptr<MoveRule> tourMoves()
{
    return std::make_unique<TourMoves>();
}

std::unique_ptr<MoveRule> combinedMoves()
{
    return std::make_unique<CombinedMoves>();
}

// Takes over ownership of the move rule, but keeps only a reference to the generator, which must
// therefore outlive the player. The move rule must not be null once a pick other than the opening
// is asked for.
ComputerPlayer::ComputerPlayer(OpeningRule opening, std::unique_ptr<MoveRule> moves, Random& random)
    : opening_(opening)
    , moves_(std::move(moves))
    , random_(random)
{
}

Answer ComputerPlayer::choose(const Match& match, Side side, bool opening, MatchObserver& observer)
{
    // A rule plays the side whose pick it is, whichever seat that is.
    if (side != match.position.mover)
        throw std::logic_error("a level asked to pick for the side not to move");
    // Just one of the two rules runs per call, and both draw from the same generator. An opening
    // pick does not touch the move rule's working memory.
    const char letter
        = opening ? opening_(match, random_) : moves_->choose(match, random_, observer, side);
    return Answer::take(letterIndex(letter));
}

} // namespace travolinde
