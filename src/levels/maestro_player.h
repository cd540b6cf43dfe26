#pragma once

#include "engine/player.h"
#include "solver/solver.h"

#include <chrono>
#include <optional>

namespace travolinde {

struct MaestroSettings {
    // The longest search for the first letter of a match MAESTRO opens: the whole board is
    // minutes away from a proof, so past this the best letter found so far is taken.
    std::chrono::nanoseconds openingBudget = std::chrono::seconds(1);
    // The longest search for its start letter after the other side's. On two cores a proof
    // takes 4 to 40 s, under 10 s on most boards, and a proven start letter is worth metres:
    // the best letter found in a second gave away 2 metres a board on average. The proof also
    // answers turn 1 at once.
    std::chrono::nanoseconds startBudget = std::chrono::seconds(10);
    solver::SolverOptions solver = defaultSolverOptions();

    // The solver with as many threads as this machine's cores, up to four.
    static solver::SolverOptions defaultSolverOptions();
};

// Level 8, MAESTRO: every letter of turns 1 to 12 keeps the exact value of the position, and
// the start letter does too when it is proven within its budget (see MaestroSettings). One solver
// serves the whole match, so what it learnt on a move speeds up the next; a new board empties it.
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
