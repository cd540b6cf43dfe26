// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/arena.h"

#include "engine/play_match.h"
#include "platform/seeds.h"

#include <chrono>

namespace travolinde::arena {

// Plays matches with no screen for every pairing of a level and an opponent, gathering results and
// times in one report. runArena lists the pairings first, then plays them in that order. In each
// match a ProofWatch stands between playMatch and the caller's observer: it notes the computer's
// first proof and passes the events on.
void ProofWatch::letterTaken(const Match& match, Side side, int letter)
{
    // The proof is told during the search; its letter is taken, and timed, right after.
    if (side == Side::Computer && turnOneProven && !turnOneProof)
        turnOneProof = computer.lastSeconds();
    outer.letterTaken(match, side, letter);
}

void ProofWatch::valueProven(const Match& match, Side side, int margin)
{
    // Only the first proof counts: when it comes on turn 2, turnOneProven stays false and
    // letterTaken never records a time.
    if (side == Side::Computer && !provenMargin) {
        provenMargin = margin;
        turnOneProven = match.turn <= 1;
    }
    outer.valueProven(match, side, margin);
}

Side openerOf(Opener opener, int index)
{
    switch (opener) {
    case Opener::Player:
        return Side::Player;
    case Opener::Computer:
        return Side::Computer;
    case Opener::Alternate:
        break;
    }
    // Alternate goes by parity: matches 0, 2 and 4 open with the player, 1 and 3 with the
    // computer.
    return index % 2 == 0 ? Side::Player : Side::Computer;
}

ArenaReport runArena(const ArenaOptions& options, ArenaObserver& observer)
{
    using Clock = std::chrono::steady_clock;
    const auto runStart = Clock::now();
    ArenaReport report;
    for (int level : options.levels)
        for (const Opponent& opponent : options.opponents) {
            // This reference lasts only until the next emplace_back, which may move the elements;
            // matches start once the list is complete.
            PairingResult& pairing = report.pairings.emplace_back();
            pairing.level = level;
            pairing.opponent = opponent;
        }

    for (PairingResult& pairing : report.pairings) {
        observer.pairingStarts(pairing);
        const Level& level = *findLevel(pairing.level);
        for (int k = 0; k < options.matches; ++k) {
            // Built from the seed and k alone, so match k gets the same generators in every
            // pairing.
            MatchGenerators random(options.seed, k);
            Match match = dealMatch(random.board, pairing.level, openerOf(options.opener, k));
            // Fresh players for every match, their working memory in its starting state.
            const auto computer = makePlayer(level, random.computer, options.players);
            const auto opponent = makeOpponent(pairing.opponent, random.opponent, options.players);
            TimedPlayer timedComputer(
                *computer, report.moveSeconds, &report.computerTimes[pairing.level]);
            SlowPlayer slowOpponent(*opponent, options.think);
            TimedPlayer timedOpponent(slowOpponent, report.moveSeconds);
            // A new watch per match, so no proof carries over into the next.
            ProofWatch watch(observer, timedComputer);
            playMatch(match, timedOpponent, timedComputer, watch);
            pairing.add(match, k, watch.provenMargin, watch.turnOneProof);
        }
    }
    report.runSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    return report;
}

ArenaReport runArena(const ArenaOptions& options)
{
    ArenaObserver nobody;
    return runArena(options, nobody);
}

} // namespace travolinde::arena
