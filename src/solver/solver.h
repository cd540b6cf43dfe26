// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/position.h"
#include "platform/threads.h"
#include "solver/busy_positions.h"
#include "solver/search_board.h"
#include "solver/solver_options.h"
#include "solver/transposition_table.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace travolinde::solver {

// The exact solver of a match.
//
// The value of a position is the other side's metres still to come minus the mover's, under
// best play by both, in whole metres: positive is good for the mover. Picking letter i costs
// the mover legMetres from its last letter (nothing for a start letter), so
//     value(p) = max over free i of ( -cost(i) - value(p after i) ),
// a negamax over the picks. The search is alpha-beta over that recursion with:
//   - a transposition table of bounded memory, kept from call to call so a player can reuse
//     it move after move (it is emptied by itself when the board changes);
//   - the table's move first, then the mover's letters nearest-first;
//   - null-window searches around a guess (MTD(f)), the first guess from a greedy playout;
//   - enhanced transposition cutoff: a child already known to refute the window ends the node;
//   - the last two picks worked out directly;
//   - optionally more threads over the same table (SolverOptions::threads).
// Options switch the enhancements off, for measuring what each one pays (solver_options.h).
struct SolveResult {
    // Exact when proven; otherwise the best estimate within [lowerBound, upperBound].
    int value = 0;
    // A free letter that keeps the value when proven, -1 when nothing is free.
    int move = -1;
    bool proven = false;
    int lowerBound = 0;
    int upperBound = 0;
    std::uint64_t nodes = 0;
};

// The answer of a null-window test (Solver::test).
struct TestResult {
    // Whether the value is at least the test's beta; nothing when the search was stopped
    // first.
    std::optional<bool> atLeast;
    // What the search proved on its way (fail-soft): a lower bound of the value when it is at
    // least beta, an upper bound when it is not; meaningless when stopped.
    int bound = 0;
    std::uint64_t nodes = 0;
};

struct RootSearch;

// One caller at a time: a Solver belongs to the thread that asks it, or to a worker that
// thread hands it to until it has stopped and joined the worker again; its progress tick runs
// inside the search and must not call it either. Debug builds check this and stop the program
// at a second caller.
class Solver {
public:
    explicit Solver(const SolverOptions& options = {});

    // Solves the position. With a budget (of time the program runs, see RunningClock), the
    // search stops once the budget is spent and hands back the best move it can vouch for so
    // far, unproven; it does the same within a few milliseconds of another thread raising
    // `stop`. An invalid position gets move -1. A stopped search leaves in the table only what
    // it proved, so the next one starts from there.
    SolveResult solve(const Position& position,
        std::optional<std::chrono::nanoseconds> budget = std::nullopt,
        const StopRequest* stop = nullptr);

    // Whether the position's value is at least `beta`, by one null-window search: far cheaper
    // than the value itself when the value lies well away from `beta`. Budget and stop as for
    // solve(); a stopped test answers nothing and leaves in the table only what it proved.
    TestResult test(const Position& position, int beta,
        std::optional<std::chrono::nanoseconds> budget = std::nullopt,
        const StopRequest* stop = nullptr);

    // The best letter the searches so far found for the position, or -1 when the table holds
    // none: the likely answer, for a player thinking ahead of the other side.
    int knownMove(const Position& position) const;

    // Forgets every position searched so far and gives the table's memory back.
    void clear();

    // The board of the searches to come, as every search sets it by itself: a board other than
    // the last one empties the table, whose values would be wrong on it. True for a new board.
    bool setBoard(const Position& position);

    // Takes the table's memory and writes every page of it ahead of the first search, which
    // then does not wait on the system for fresh pages; ends early once `stop` is raised. For
    // a thread of its own while nothing is searched, as when a person reads the board; the
    // first board solved after it keeps the memory.
    void warmTable(const StopRequest* stop = nullptr) { table_.touch(stop); }

    std::size_t tableCapacityBytes() const { return table_.capacityBytes(); }

    // While it lives, the solver calls its tick from inside every search; its end, however
    // the scope that holds it is left, stops the calls.
    class [[nodiscard]] ProgressGuard {
    public:
        ProgressGuard(ProgressGuard&& other) noexcept
            : solver_(std::exchange(other.solver_, nullptr))
        {
        }
        ProgressGuard(const ProgressGuard&) = delete;
        ProgressGuard& operator=(const ProgressGuard&) = delete;
        ProgressGuard& operator=(ProgressGuard&&) = delete;
        ~ProgressGuard()
        {
            if (solver_)
                solver_->setProgress({}, {});
        }

    private:
        friend class Solver;
        explicit ProgressGuard(Solver* solver)
            : solver_(solver)
        {
        }
        Solver* solver_;
    };

    // Calls `tick` from inside every search made while the returned guard lives, each time
    // another `every` has passed, so that a front end can show that a long search is still
    // working. The clock is read only every few thousand nodes, as for the budget.
    ProgressGuard showProgress(std::function<void()> tick, std::chrono::nanoseconds every);

private:
    void setProgress(std::function<void()> tick, std::chrono::nanoseconds every);
    bool useBoard(const Position& position);
    // The root of a valid position with a free letter, searched by MTD(f) from `guess`, or
    // tested against `testBeta`, by as many threads as the options and the position allow.
    RootSearch searchRoot(const Position& position, std::optional<std::chrono::nanoseconds> budget,
        const StopRequest* stop, int guess, std::optional<int> testBeta);

    SolverOptions options_;
    TranspositionTable table_;
    bool haveBoard_ = false;
    std::array<Cell, kLetters> cells_ {};
    SearchBoard board_;
    // The positions some thread is searching, while several search together.
    std::unique_ptr<BusyPositions> busy_;

    std::function<void()> tick_;
    std::chrono::nanoseconds tickEvery_ {};
    // Up while a caller is inside; debug builds stop the program on a second one.
    mutable std::atomic<bool> inUse_ {false};
};

} // namespace travolinde::solver
