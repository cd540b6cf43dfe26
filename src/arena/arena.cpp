#include "arena/arena.h"

#include "engine/play_match.h"
#include "platform/seeds.h"

#include <chrono>
#include <optional>

namespace travolinde::arena {

namespace {

// Passes every event of a match on, keeping the computer's first proven margin and, when
// that proof came by its letter of turn 1, the time of that letter.
struct MatchWatch final : MatchObserver {
    MatchObserver& outer;
    const TimedPlayer& computer;
    std::optional<int> provenMargin;
    bool turnOneProven = false; // the first proof came by the computer's letter of turn 1
    std::optional<double> turnOneProof;
    MatchWatch(MatchObserver& o, const TimedPlayer& c)
        : outer(o)
        , computer(c)
    {
    }
    void beforeMove(const Match& match) override { outer.beforeMove(match); }
    void letterTaken(const Match& match, Side side, int letter) override
    {
        // The proof is told during the search; its letter is taken, and timed, right after.
        if (side == Side::Computer && turnOneProven && !turnOneProof)
            turnOneProof = computer.lastSeconds();
        outer.letterTaken(match, side, letter);
    }
    void thinking(const Match& match, Side side) override { outer.thinking(match, side); }
    void stillThinking(const Match& match, Side side) override { outer.stillThinking(match, side); }
    void valueProven(const Match& match, Side side, int margin) override
    {
        if (side == Side::Computer && !provenMargin) {
            provenMargin = margin;
            turnOneProven = match.turn <= 1;
        }
        outer.valueProven(match, side, margin);
    }
    void matchEnded(const Match& match, MatchEnd end) override { outer.matchEnded(match, end); }
};

} // namespace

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
    return index % 2 == 0 ? Side::Player : Side::Computer;
}

ArenaReport runArena(const ArenaOptions& options, ArenaObserver& observer)
{
    using Clock = std::chrono::steady_clock;
    const auto runStart = Clock::now();
    ArenaReport report;
    for (int level : options.levels)
        for (const Opponent& opponent : options.opponents) {
            PairingResult& pairing = report.pairings.emplace_back();
            pairing.level = level;
            pairing.opponent = opponent;
        }

    for (PairingResult& pairing : report.pairings) {
        observer.pairingStarts(pairing);
        const Level& level = *findLevel(pairing.level);
        for (int k = 0; k < options.matches; ++k) {
            MatchGenerators random(options.seed, k);
            Match match = dealMatch(random.board, pairing.level, openerOf(options.opener, k));
            // Fresh players for every match, their working memory in its starting state.
            const auto computer = makePlayer(level, random.computer, options.players);
            const auto opponent = makeOpponent(pairing.opponent, random.opponent, options.players);
            TimedPlayer timedComputer(
                *computer, report.moveSeconds, &report.computerTimes[pairing.level]);
            SlowPlayer slowOpponent(*opponent, options.think);
            TimedPlayer timedOpponent(slowOpponent, report.moveSeconds);
            MatchWatch watch(observer, timedComputer);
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
