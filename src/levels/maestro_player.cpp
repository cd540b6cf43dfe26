// SPDX-License-Identifier: GPL-3.0-or-later
#include "levels/maestro_player.h"

#include "ai/openings.h"
#include "engine/match.h"
#include "engine/position.h"
#include "platform/running_clock.h"

#include <algorithm>
#include <bit>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace travolinde {

namespace {

// A letter's budget counts the time the program runs: after Ctrl-Z and `fg` the search gets
// the rest of it.
using Clock = RunningClock;

// Below this many free letters a proof takes milliseconds: no waiting message.
constexpr int kFeltFreeLetters = 19;
// How often a long search says it is still working.
constexpr auto kTickInterval = std::chrono::seconds(1);

} // namespace

std::vector<int> likelyAnswers(const Match& match, int known)
{
    const Position& p = match.position;
    // For a start letter, the usual openings' rank: the frame's (levels 4 to 7) before the
    // fullest quarter's (level 3) and the centre's (level 2); any other letter comes after.
    std::array<int, kLetters> usual;
    usual.fill(4);
    if (p.opening()) {
        int rank = 3;
        for (const char letter : {openCentre(match), openQuadrant(match), openFrame(match)})
            usual[letterIndex(letter)] = rank--;
    }
    std::vector<int> answers;
    std::array<int, kLetters> distance {};
    for (int i = 0; i < kLetters; ++i) {
        if (!p.isFree(i))
            continue;
        answers.push_back(i);
        if (!p.opening()) {
            distance[i] = p.cost(i);
            continue;
        }
        distance[i] = 1000;
        for (int j = 0; j < kLetters; ++j)
            if (j != i && p.isFree(j))
                distance[i] = std::min(distance[i], p.leg(i, j));
    }
    // Known first, then the usual openings, then the nearest.
    const auto rank = [&](int a) { return a == known ? 0 : usual[a]; };
    std::stable_sort(answers.begin(), answers.end(), [&](int a, int b) {
        return rank(a) < rank(b) || (rank(a) == rank(b) && distance[a] < distance[b]);
    });
    return answers;
}

std::optional<std::chrono::nanoseconds> searchBudget(
    const MaestroSettings& settings, const Position& position, bool opening)
{
    // A budget of nodes replaces the clock: the same letters on every machine.
    if (settings.solver.nodeBudget != 0)
        return std::nullopt;
    const bool matchOpening = opening && position.freeMask == kAllLetters;
    return matchOpening ? settings.openingBudget : settings.letterBudget;
}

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

// The thinking ahead is stopped and joined by its worker's own end, the first member to go.
MaestroPlayer::~MaestroPlayer() = default;

void MaestroPlayer::adoptBoard(const Position& position)
{
    // A new board: nothing learnt or proven on the last one applies.
    if (solver_.setBoard(position))
        firstProvenMargin_.reset();
}

void MaestroPlayer::otherSideAsked(const Match& match, Side)
{
    if (!settings_.ponder)
        return;
    ponder_.stop();
    const Position position = match.position;
    if (position.ended())
        return;
    adoptBoard(position);
    if (position.freeMask == kAllLetters) {
        // No proof is in reach while the other side opens: the table's pages get written
        // instead, so that the first searches do not wait for them.
        warmTable();
        return;
    }
    ponder_.start([this, match](const StopRequest& stop) {
        const Position& position = match.position;
        // The other side's own choice first: its search bounds every answer's position in
        // the table and names the best answer; after a proven letter of MAESTRO's it is
        // already known. Not for a start letter: at 25 free letters that search would take
        // all the other side's time, so the likely answers come at once.
        if (!position.opening())
            solver_.solve(position, std::nullopt, &stop);
        for (const int answer : likelyAnswers(match, solver_.knownMove(position))) {
            if (stop.requested())
                return;
            solver_.solve(position.after(answer), std::nullopt, &stop);
        }
    });
}

bool MaestroPlayer::thinkSlice(const Match& match, std::chrono::nanoseconds slice)
{
    // A position searched this many slices without a proof is left for the next one.
    constexpr int kSlicesPerPosition = 20;
    // Never beside the thread of the other way of thinking ahead, on the same table.
    ponder_.stop();
    const Position position = match.position;
    if (position.freeMask == kAllLetters || position.ended())
        return false;
    adoptBoard(position);
    const auto same = [](const Position& a, const Position& b) {
        return a.cells == b.cells && a.key() == b.key();
    };
    if (slicePositions_.empty() || !same(slicePositions_.front(), position)) {
        slicePositions_.assign(1, position);
        sliceNext_ = 0;
        sliceTries_ = 0;
        if (position.opening()) {
            // As on a thread: a start letter's answers at once.
            queueLikelyAnswers(match);
            sliceNext_ = 1;
        }
    }
    if (sliceNext_ >= slicePositions_.size())
        return false;
    const solver::SolveResult result = solver_.solve(slicePositions_[sliceNext_], slice);
    if (!result.proven && ++sliceTries_ < kSlicesPerPosition)
        return true;
    sliceTries_ = 0;
    if (sliceNext_++ == 0)
        queueLikelyAnswers(match); // the other side's own choice is searched: its answers follow
    return sliceNext_ < slicePositions_.size();
}

void MaestroPlayer::queueLikelyAnswers(const Match& match)
{
    const Position& position = match.position;
    for (const int answer : likelyAnswers(match, solver_.knownMove(position)))
        slicePositions_.push_back(position.after(answer));
}

void MaestroPlayer::matchComing()
{
    if (settings_.ponder)
        warmTable();
}

void MaestroPlayer::warmTable()
{
    // Memory the system refuses is left for the first search to report.
    ponder_.start([this](const StopRequest& stop) {
        try {
            solver_.warmTable(&stop);
        } catch (const std::bad_alloc&) {
        }
    });
}

void MaestroPlayer::otherSideAnswered()
{
    ponder_.stop();
}

Answer MaestroPlayer::choose(const Match& match, Side side, bool opening, MatchObserver& observer)
{
    const auto asked = Clock::now();
    ponder_.stop();
    const Position position = match.position;
    // The turn loop asks only with a letter free, and a match played by its rules is sound:
    // anything else is a fault of the program, not an answer.
    if (!isValid(position) || position.ended())
        throw std::logic_error(
            "MAESTRO: posizione non valida al turno " + std::to_string(match.turn));
    adoptBoard(position);
    const bool matchOpening = opening && position.freeMask == kAllLetters;
    if (matchOpening && settings_.openingRule)
        return Answer::take(letterIndex(settings_.openingRule(match)));

    // The observer hears of the search while it runs, and never after.
    std::optional<solver::Solver::ProgressGuard> progress;
    if (std::popcount(position.freeMask) >= kFeltFreeLetters) {
        observer.thinking(match, side);
        progress.emplace(
            solver_.showProgress([&] { observer.stillThinking(match, side); }, kTickInterval));
    }
    std::optional<std::chrono::nanoseconds> left = searchBudget(settings_, position, opening);
    if (left)
        left = std::max(*left - (Clock::now() - asked), Clock::duration::zero());
    solver::SolveResult result = solver_.solve(position, left, settings_.stop);
    progress.reset();

    if (result.proven && !firstProvenMargin_) {
        const int own = match.side(side).total;
        const int other = match.side(otherSide(side)).total;
        firstProvenMargin_ = other - own + result.value;
        observer.valueProven(match, side, *firstProvenMargin_);
    }
    return Answer::take(result.move);
}

} // namespace travolinde
