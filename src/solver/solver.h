#pragma once

#include "engine/position.h"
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
// Options switch the enhancements off, for measuring what each one pays.
struct SolverOptions {
    // Memory of the transposition table; the table takes the largest power of two that fits.
    // 256 MiB holds the first proof of a match (24 free letters) for a few percent more nodes
    // than 1 GiB, and the kernel zeroes a quarter of the pages: a whole match stays far below
    // 1 GiB of memory, and two solvers (MAESTRO against MAESTRO) too.
    std::size_t tableBytes = std::size_t {1} << 28;
    // MTD(f) around a guess; off, the root is searched with a full window.
    bool nullWindow = true;
    // Enhanced transposition cutoff: look the children up in the table before searching any.
    bool enhancedCutoff = true;
    // Cut a node whose static bounds on both sides' remaining metres decide the window.
    bool costBounds = false;
    // Threads of one search. Past one, the others search the same root over the shared table,
    // each steering clear of the nodes the others are in: the value stays exact, but which
    // of two equally good letters is named can change from run to run.
    int threads = 1;
    // When not zero, a search stops after about this many nodes of its first thread, as it
    // does when its time is up: with one thread, the same letters on every machine.
    std::uint64_t nodeBudget = 0;
};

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

class Solver {
public:
    explicit Solver(const SolverOptions& options = {});

    // Solves the position. With a budget, the search stops once the budget is spent and hands
    // back the best move it can vouch for so far, unproven; it does the same within a few
    // milliseconds of another thread raising `stop`. An invalid position gets move -1. A
    // stopped search leaves in the table only what it proved, so the next one starts from there.
    SolveResult solve(const Position& position,
        std::optional<std::chrono::nanoseconds> budget = std::nullopt,
        const std::atomic<bool>* stop = nullptr);

    // The best letter the searches so far found for the position, or -1 when the table holds
    // none: the likely answer, for a player thinking ahead of the other side.
    int knownMove(const Position& position) const;

    // Forgets every position searched so far and gives the table's memory back.
    void clear();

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

    // One thread's search: its node count and stop state; the board and the table are the
    // solver's.
    // `Parallel`: other threads share the table.
    template <bool Parallel> class Worker;
    struct Shared;

    void setBoard(const Position& position);
    template <bool Parallel>
    SolveResult searchWith(
        std::uint32_t mask, int mover, int other, int guess, int helpers, Shared& shared);
    int greedyValue(std::uint32_t mask, int mover, int other) const;
    int greedyMove(std::uint32_t mask, int mover, int other) const;

    SolverOptions options_;
    TranspositionTable table_;
    bool haveBoard_ = false;
    std::array<Cell, kLetters> cells_ {};
    // legs_[a][b]: the metres of the leg from letter a to letter b; row kNoLetter is all
    // zeros, the cost of a start letter.
    std::array<std::array<std::uint8_t, kLetters>, kLetters + 1> legs_ {};
    // order_[a]: every letter, nearest to a first (ties by index); row kNoLetter orders the
    // start letters, those with the closest neighbours first.
    std::array<std::array<std::uint8_t, kLetters>, kLetters + 1> order_ {};
    // The positions some thread is searching, by hash, while several search together.
    std::unique_ptr<std::uint64_t[]> busy_;

    std::function<void()> tick_;
    std::chrono::nanoseconds tickEvery_ {};
};

} // namespace travolinde::solver
