// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/position.h"
#include "platform/threads.h"
#include "solver/busy_positions.h"
#include "solver/search_board.h"
#include "solver/search_clock.h"
#include "solver/solver_options.h"
#include "solver/transposition_table.h"

#include <cstdint>
#include <optional>

namespace travolinde::solver {

// The value of a searched position, or nothing when the search was stopped before it knew.
using SearchValue = std::optional<int>;

// When the threads of one solve stop.
struct SearchStops {
    // Raised once the search is over for every thread: proven by one of them, out of time,
    // or asked from outside.
    StopRequest all;
    // Raised from outside the solve; may be null.
    const StopRequest* outside = nullptr;
};

// What every thread of one solve searches with: the board, the table and, with several
// threads, the positions they are in; the root's free letters, for the table's eviction.
struct SearchContext {
    const SearchBoard& board;
    TranspositionTable& table;
    BusyPositions* busy;
    const SolverOptions& options;
    SearchStops& stops;
    std::uint32_t root;
};

// A best letter at the root and its value.
struct RootResult {
    int value;
    int move;
};

// One thread's alpha-beta search over the negamax of the picks (see solver.h): fail-soft, the
// table's bounds and move first, then the mover's letters nearest first, the last two picks
// worked out directly. `Parallel`: other threads share the table and steer clear of each
// other's positions. `limits`, for the main thread alone, end it and tick.
template <bool Parallel> class Search {
public:
    Search(const SearchContext& context, SearchLimits* limits)
        : context_(context)
        , table_(context.table)
        , legs_(context.board.legs)
        , order_(context.board.order)
        , limits_(limits)
    {
    }

    // The value of the root (mask, mover, other) within the window (alpha, beta), fail-soft,
    // with the letter that reaches it; nothing when stopped first. The root never answers
    // from the table, whose bounds say nothing of which letter reaches them.
    std::optional<RootResult> root(std::uint32_t mask, int mover, int other, int alpha, int beta);

    // The best letter a stopped full-window root search had completed, move -1 when none.
    RootResult partial() const { return partial_; }
    std::uint64_t nodes() const { return nodes_; }

private:
    SearchValue node(std::uint32_t mask, int mover, int other, int alpha, int beta);
    SearchValue probeNode(std::uint64_t key, int& alpha, int& beta, int& tableMove) const;
    std::optional<RootResult> childCutoff(std::uint32_t mask, int mover, int other, int beta) const;
    SearchValue searchChildren(std::uint32_t mask, int mover, int other, int free,
        std::uint64_t key, int alpha, int beta, int tableMove);
    void storeResult(std::uint64_t key, int best, int bestMove, int alphaStart, int beta);
    int lastTwoPicks(std::uint32_t mask, int mover, int other) const;
    bool staticCut(std::uint32_t mask, int mover, int other, int alpha, int beta, int& bound) const;
    bool stopped();

    template <class TryMove>
    void forEachMove(std::uint32_t mask, int mover, int other, int tableMove, TryMove&& tryMove);

    const SearchContext& context_;
    TranspositionTable& table_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& legs_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& order_;
    SearchLimits* limits_;
    std::uint64_t nodes_ = 0;
    bool stopped_ = false;
    RootResult partial_ {-kInfinity, -1};
};

extern template class Search<false>;
extern template class Search<true>;

} // namespace travolinde::solver
