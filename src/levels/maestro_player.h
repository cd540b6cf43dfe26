#pragma once

#include "engine/player.h"
#include "solver/solver.h"

#include <chrono>
#include <optional>

namespace travolinde {

struct MaestroSettings {
    // The longest search for a start letter: the whole board is too large to prove at once,
    // so past this the best letter found so far is taken.
    std::chrono::nanoseconds startBudget = std::chrono::seconds(1);
    solver::SolverOptions solver = defaultSolverOptions();

    // The solver with as many threads as this machine's cores, up to four.
    static solver::SolverOptions defaultSolverOptions();
};

// Level 8, MAESTRO: every letter of turns 1 to 12 keeps the exact value of the position, and
// the start letter does too when it is proven within its budget. One solver serves the whole
// match, so what it learnt on a move speeds up the next; a new board empties it.
class MaestroPlayer final : public Player {
public:
    explicit MaestroPlayer(const MaestroSettings& settings = {});
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override;

    // How the match ends for this side under best play from the first position it proved:
    // the other side's final total minus its own (positive wins, zero draws). Empty until a
    // move is proven. From there on it never does worse, so a loss or a draw shows here.
    std::optional<int> firstProvenMargin() const { return firstProvenMargin_; }

private:
    MaestroSettings settings_;
    solver::Solver solver_;
    std::array<Cell, kLetters> board_ {};
    std::optional<int> firstProvenMargin_;
};

} // namespace travolinde
