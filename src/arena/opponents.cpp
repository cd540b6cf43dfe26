// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/opponents.h"

#include "ai/nearest_letter.h"
#include "engine/random_letter_player.h"

namespace travolinde::arena {

namespace {

// A random start letter, then always the free letter nearest its own cell.
struct NearestOpponent final : Player {
    // Held by reference: the generator must outlive this player.
    Random& random;
    explicit NearestOpponent(Random& r)
        : random(r)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver&) override
    {
        // Must come first, because a side that is only now opening has no cell of its own to
        // measure from.
        if (opening)
            return Answer::take(letterIndex(randomFreeLetter(match, random)));
        // Needs at least one free letter, since the nearest one is dereferenced at once.
        const SidePlay& own = match.side(side);
        return Answer::take(
            letterIndex(letterAt(match, *nearestAvailableLetter(match, {own.row, own.col}))));
    }
    std::string name() const override { return "l'avversario nearest"; }
};

} // namespace

std::string opponentName(const Opponent& opponent)
{
    // Level leaves the switch to share the return below; with no default, a compiler can warn
    // about a kind not handled.
    switch (opponent.kind) {
    case Opponent::Kind::Random:
        return "random";
    case Opponent::Kind::Nearest:
        return "nearest";
    case Opponent::Kind::Level:
        break;
    }
    return "level:" + std::to_string(opponent.level);
}

std::string levelName(int level)
{
    std::string name = std::to_string(level);
    // A number outside the table is shown alone, without a name.
    if (const Level* known = findLevel(level)) {
        name += ' ';
        name.append(known->name);
    }
    return name;
}

// `options` reaches only level opponents.
std::unique_ptr<Player> makeOpponent(
    const Opponent& opponent, Random& random, const PlayerOptions& options)
{
    switch (opponent.kind) {
    case Opponent::Kind::Random:
        return std::make_unique<RandomLetterPlayer>(random);
    case Opponent::Kind::Nearest:
        return std::make_unique<NearestOpponent>(random);
    case Opponent::Kind::Level:
        break;
    }
    // The level must be in the table, because findLevel's result is dereferenced directly.
    return makePlayer(*findLevel(opponent.level), random, options);
}

} // namespace travolinde::arena
