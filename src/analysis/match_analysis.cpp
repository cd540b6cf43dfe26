#include "analysis/match_analysis.h"

#include "engine/distance.h"

namespace travolinde {

namespace {

struct Replayed {
    solver::Position position; // before the pick
    int cost = 0; // the metres the pick adds to its side's total
    int playerSoFar = 0; // both totals before the pick
    int computerSoFar = 0;
};

// The positions of the record, one before each letter and one after the last.
std::vector<Replayed> replay(const MatchRecord& record)
{
    std::vector<Replayed> steps;
    solver::Position p;
    p.cells = record.cells;
    p.freeMask = solver::kAllLetters;
    int totals[2] = {0, 0};
    for (std::size_t k = 0; k <= record.letters.size(); ++k) {
        Replayed step {p, 0, totals[0], totals[1]};
        if (k == record.letters.size()) {
            steps.push_back(step);
            break;
        }
        const int letter = letterIndex(record.letters[k]);
        if (p.moverLast != solver::kNoLetter) {
            const Cell from = record.cells[p.moverLast];
            const Cell to = record.cells[letter];
            step.cost = legMetres(from.row, from.col, to.row, to.col);
        }
        totals[static_cast<int>(pickSide(record, static_cast<int>(k)))] += step.cost;
        steps.push_back(step);
        p.freeMask &= ~(1u << letter);
        p.moverLast = p.otherLast;
        p.otherLast = letter;
    }
    return steps;
}

} // namespace

MatchAnalysis analyseMatch(
    const MatchRecord& record, solver::Solver& solver, std::chrono::nanoseconds budget)
{
    const std::vector<Replayed> steps = replay(record);
    const int picks = static_cast<int>(record.letters.size());
    std::vector<int> value(steps.size(), 0);
    std::vector<int> best(steps.size(), -1);
    int firstProven = picks + 1;
    for (int k = picks; k >= 0; --k) {
        if (steps[k].position.freeMask == 0) {
            firstProven = k; // the end of the match: nothing more to come
            continue;
        }
        const solver::SolveResult r = solver.solve(steps[k].position, budget);
        if (!r.proven)
            break;
        value[k] = r.value;
        best[k] = r.move;
        firstProven = k;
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
