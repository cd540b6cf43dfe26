// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/match_analysis.h"

#include "engine/replay.h"

#include <utility>

namespace travolinde {

namespace {

struct Replayed {
    Position position; // before the pick
    int cost = 0; // the metres the pick adds to its side's total
    int playerSoFar = 0; // both totals before the pick
    int computerSoFar = 0;
};

// Collects a position before every letter of a replay, and one after the last.
struct StepRecorder final : MatchObserver {
    std::vector<Replayed> steps;
    void beforeMove(const Match& match) override
    {
        steps.push_back({match.position, 0, match.player().total, match.computer().total});
    }
    void letterTaken(const Match& match, Side side, int) override
    {
        Replayed& step = steps.back();
        step.cost = match.side(side).total
            - (side == Side::Player ? step.playerSoFar : step.computerSoFar);
    }
};

// The positions of the record, one before each letter and one after the last.
std::vector<Replayed> replay(const MatchRecord& record)
{
    StepRecorder recorder;
    const Match end
        = replayLetters(record.cells, record.level, record.opener, record.letters, recorder);
    recorder.beforeMove(end);
    return std::move(recorder.steps);
}

} // namespace

std::chrono::nanoseconds positionBudget(int pick, const WeighingLimits& limits)
{
    // Picks 0 and 1 are the two start letters.
    return pick < 2 && limits.startBudget.count() > 0 ? limits.startBudget : limits.budget;
}

MatchAnalysis analyseMatch(
    const MatchRecord& record, solver::Solver& solver, std::chrono::nanoseconds budget)
{
    WeighingLimits limits;
    limits.budget = budget;
    return analyseMatch(record, solver, limits);
}

MatchAnalysis analyseMatch(
    const MatchRecord& record, solver::Solver& solver, const WeighingLimits& limits)
{
    const std::vector<Replayed> steps = replay(record);
    const int picks = static_cast<int>(record.letters.size());
    std::vector<int> value(steps.size(), 0);
    std::vector<int> best(steps.size(), -1);
    int firstProven = picks + 1;
    for (int k = picks; k >= 0; --k) {
        if (steps[k].position.freeMask == 0) {
            firstProven = k; // the end of the match: nothing more to come
            if (limits.progress)
                limits.progress(picks + 1 - k, picks + 1);
            continue;
        }
        const solver::SolveResult r
            = solver.solve(steps[k].position, positionBudget(k, limits), limits.stop);
        if (!r.proven)
            break;
        value[k] = r.value;
        best[k] = r.move;
        firstProven = k;
        if (limits.progress)
            limits.progress(picks + 1 - k, picks + 1);
    }

    MatchAnalysis analysis;
    for (int k = 0; k < picks; ++k) {
        MoveVerdict move;
        move.pick = k;
        move.turn = k / 2;
        move.side = pickSide(record, k);
        move.letter = record.letters[k];
        move.proven = k >= firstProven;
        if (move.proven) {
            move.loss = value[k] + steps[k].cost + value[k + 1];
            move.best = move.loss == 0 ? move.letter : static_cast<char>('A' + best[k]);
        }
        analysis.moves.push_back(move);
    }
    if (firstProven < picks) {
        const Replayed& at = steps[firstProven];
        analysis.firstProven = firstProven;
        // The value is the other side's metres to come less the mover's.
        const bool playerMoves = pickSide(record, firstProven) == Side::Player;
        const int toCome = playerMoves ? -value[firstProven] : value[firstProven];
        analysis.perfectMargin = at.playerSoFar - at.computerSoFar + toCome;
    }
    return analysis;
}

} // namespace travolinde
