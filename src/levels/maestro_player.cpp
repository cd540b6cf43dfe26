#include "levels/maestro_player.h"

#include "solver/position.h"

#include <algorithm>
#include <bit>
#include <thread>

namespace travolinde {

namespace {

// Below this many free letters a proof takes milliseconds: no waiting message.
constexpr int kFeltFreeLetters = 19;
// How often a long search says it is still working.
constexpr auto kTickInterval = std::chrono::seconds(1);

} // namespace

solver::SolverOptions MaestroSettings::defaultSolverOptions()
{
    solver::SolverOptions options;
    // Past four, the threads mostly wait on the same memory.
    options.threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    return options;
}

MaestroPlayer::MaestroPlayer(const MaestroSettings& settings)
    : settings_(settings)
    , solver_(settings.solver)
{
}

Answer MaestroPlayer::choose(const Match& match, Side side, bool opening, MatchObserver& observer)
{
    const solver::Position position = solver::positionFromMatch(match);
    if (position.cells != board_) {
        // A new board: nothing learnt on the last one applies, and its memory goes back.
        solver_.clear();
        board_ = position.cells;
        firstProvenMargin_.reset();
    }

    if (std::popcount(position.freeMask) >= kFeltFreeLetters) {
        observer.thinking(match, side);
        solver_.setProgress([&] { observer.stillThinking(match, side); }, kTickInterval);
    }
    std::optional<std::chrono::nanoseconds> budget;
    // A budget of nodes replaces the clock.
    if (opening && settings_.solver.nodeBudget == 0)
        budget = position.freeMask == solver::kAllLetters ? settings_.openingBudget
                                                          : settings_.startBudget;
    solver::SolveResult result = solver_.solve(position, budget);
    solver_.setProgress({}, kTickInterval);

    if (result.proven && !firstProvenMargin_) {
        const int own = match.side(side).total;
        const int other = match.side(otherSide(side)).total;
        firstProvenMargin_ = other - own + result.value;
        observer.valueProven(match, side, *firstProvenMargin_);
    }
    // Never on a match the turn loop asks about, which always has a free letter.
    if (result.move < 0)
        return {Answer::Kind::Exit, ' '};
    return Answer::take(match.upperLetters[result.move]);
}

} // namespace travolinde
