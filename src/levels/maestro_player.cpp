#include "levels/maestro_player.h"

#include "engine/distance.h"
#include "solver/position.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <thread>
#include <vector>

namespace travolinde {

namespace {

using Clock = std::chrono::steady_clock;

// Below this many free letters a proof takes milliseconds: no waiting message.
constexpr int kFeltFreeLetters = 19;
// How often a long search says it is still working.
constexpr auto kTickInterval = std::chrono::seconds(1);

int leg(const solver::Position& p, int from, int to)
{
    return legMetres(p.cells[from].row, p.cells[from].col, p.cells[to].row, p.cells[to].col);
}

// The other side's answers in the order worth thinking about: the table's best first, then
// the nearest to its last letter; for a start letter, those with the closest neighbour.
std::vector<int> likelyAnswers(const solver::Position& p, int known)
{
    std::vector<int> answers;
    std::array<int, kLetters> distance {};
    for (int i = 0; i < kLetters; ++i) {
        if ((p.freeMask >> i & 1u) == 0)
            continue;
        answers.push_back(i);
        if (p.moverLast != solver::kNoLetter) {
            distance[i] = leg(p, p.moverLast, i);
            continue;
        }
        distance[i] = 1000;
        for (int j = 0; j < kLetters; ++j)
            if (j != i && (p.freeMask >> j & 1u))
                distance[i] = std::min(distance[i], leg(p, i, j));
    }
    std::stable_sort(answers.begin(), answers.end(), [&](int a, int b) {
        return (a == known) > (b == known)
            || ((a == known) == (b == known) && distance[a] < distance[b]);
    });
    return answers;
}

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

MaestroPlayer::~MaestroPlayer()
{
    ponder_.stop();
}

void MaestroPlayer::adoptBoard(const solver::Position& position)
{
    if (position.cells == board_)
        return;
    // A new board: nothing learnt on the last one applies, and its memory goes back.
    solver_.clear();
    board_ = position.cells;
    firstProvenMargin_.reset();
    firstTurnProven_.reset();
}

void MaestroPlayer::otherSideAsked(const Match& match, Side)
{
    if (!settings_.ponder)
        return;
    ponder_.stop();
    const solver::Position position = solver::positionFromMatch(match);
    if (position.freeMask == solver::kAllLetters || position.freeMask == 0)
        return;
    adoptBoard(position);
    ponder_.start([this, position](const std::atomic<bool>& stop) {
        // The other side's own choice first: its search bounds every answer's position in
        // the table and names the best answer; after a proven letter of MAESTRO's it is
        // already known.
        solver_.solve(position, std::nullopt, &stop);
        for (const int answer : likelyAnswers(position, solver_.knownMove(position))) {
            if (stop.load())
                return;
            solver::Position next = position;
            next.freeMask &= ~(1u << answer);
            next.moverLast = position.otherLast;
            next.otherLast = answer;
            solver_.solve(next, std::nullopt, &stop);
        }
    });
}

bool MaestroPlayer::thinkSlice(const Match& match, std::chrono::nanoseconds slice)
{
    // A position searched this many slices without a proof is left for the next one.
    constexpr int kSlicesPerPosition = 20;
    // Never beside the thread of the other way of thinking ahead, on the same table.
    ponder_.stop();
    const solver::Position position = solver::positionFromMatch(match);
    if (position.freeMask == solver::kAllLetters || position.freeMask == 0)
        return false;
    adoptBoard(position);
    const auto same = [](const solver::Position& a, const solver::Position& b) {
        return a.cells == b.cells && a.freeMask == b.freeMask && a.moverLast == b.moverLast
            && a.otherLast == b.otherLast;
    };
    if (slicePositions_.empty() || !same(slicePositions_.front(), position)) {
        slicePositions_.assign(1, position);
        sliceNext_ = 0;
        sliceTries_ = 0;
    }
    if (sliceNext_ >= slicePositions_.size())
        return false;
    const solver::SolveResult result = solver_.solve(slicePositions_[sliceNext_], slice);
    if (!result.proven && ++sliceTries_ < kSlicesPerPosition)
        return true;
    sliceTries_ = 0;
    if (sliceNext_++ == 0) {
        // The other side's own choice is searched: its likely answers follow.
        for (const int answer : likelyAnswers(position, solver_.knownMove(position))) {
            slicePositions_.push_back(position.play(answer));
        }
    }
    return sliceNext_ < slicePositions_.size();
}

void MaestroPlayer::otherSideAnswered()
{
    ponder_.stop();
}

Answer MaestroPlayer::choose(const Match& match, Side side, bool opening, MatchObserver& observer)
{
    const auto asked = Clock::now();
    ponder_.stop();
    const solver::Position position = solver::positionFromMatch(match);
    adoptBoard(position);

    // The observer hears of the search while it runs, and never after.
    std::optional<solver::Solver::ProgressGuard> progress;
    if (std::popcount(position.freeMask) >= kFeltFreeLetters) {
        observer.thinking(match, side);
        progress.emplace(
            solver_.showProgress([&] { observer.stillThinking(match, side); }, kTickInterval));
    }
    // A budget of nodes replaces the clock: the same letters on every machine.
    std::optional<std::chrono::nanoseconds> left;
    if (settings_.solver.nodeBudget == 0) {
        const auto budget = opening && position.freeMask == solver::kAllLetters
            ? settings_.openingBudget
            : settings_.letterBudget;
        left = std::max(budget - (Clock::now() - asked), Clock::duration::zero());
    }
    solver::SolveResult result = solver_.solve(position, left);
    progress.reset();

    if (result.proven && !firstProvenMargin_) {
        const int own = match.side(side).total;
        const int other = match.side(otherSide(side)).total;
        firstProvenMargin_ = other - own + result.value;
        observer.valueProven(match, side, *firstProvenMargin_);
    }
    if (!opening && !firstTurnProven_)
        firstTurnProven_ = result.proven;
    // Never on a match the turn loop asks about, which always has a free letter.
    if (result.move < 0)
        return {Answer::Kind::Exit, ' '};
    return Answer::take(match.upperLetters[result.move]);
}

} // namespace travolinde
