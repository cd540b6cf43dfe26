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
// table's bounds and move first, then the mover's letters nearest first, the last three picks
// worked out directly. `Parallel`: other threads share the table and steer clear of each
// other's positions. `limits`, for the main thread alone, end it and tick. The table's memory
// must be taken (TranspositionTable::reserve()) before the first search.
template <bool Parallel> class Search {
public:
    Search(const SearchContext& context, SearchLimits* limits)
        : context_(context)
        , table_(context.table)
        , legs_(context.board.legs)
        , order_(context.board.order)
        , rank_(context.board.rank)
        , limits_(limits)
        , skipRefuted_(context.options.nodeBudget == 0)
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
    friend struct SearchTestAccess;
    using Bucket = TranspositionTable::Bucket;
    using Siblings = TranspositionTable::Siblings;
    // What the enhanced cutoff's sweep over the children's table entries found short of a
    // cut: the letters whose bounds already prove them no better than alpha, and the best
    // of their bounds.
    struct Sweep {
        std::uint32_t skipped = 0;
        int best = -kInfinity;
        int bestMove = TranspositionTable::kNoMove;
    };

    // `bucket`: where the table keeps the node (read only from kTableMinFree free letters).
    SearchValue node(
        std::uint32_t mask, int mover, int other, int alpha, int beta, int free, Bucket* bucket);
    SearchValue probeNode(
        const Bucket& bucket, std::uint64_t key, int& alpha, int& beta, int& tableMove) const;
    bool sweepChildren(std::uint32_t mask, int mover, int other, const Siblings& children,
        int alpha, int beta, Sweep& sweep, RootResult& cut) const;
    SearchValue searchChildren(std::uint32_t mask, int mover, int other, int free, Bucket* bucket,
        std::uint64_t key, int alpha, int beta, int tableMove, const Sweep& sweep,
        const Siblings& children);
    void storeResult(
        Bucket& bucket, std::uint64_t key, int best, int bestMove, int alphaStart, int beta);
    int lastTwoPicks(std::uint32_t mask, int mover, int other) const;
    int lastThreePicks(std::uint32_t mask, int mover, int other) const;
    bool staticCut(
        std::uint32_t mask, int mover, int other, int free, int alpha, int beta, int& bound) const;
    bool stopped();

    template <class TryMove>
    void forEachMove(std::uint32_t mask, std::uint32_t moves, int mover, int other, int free,
        int tableMove, TryMove&& tryMove);

    const SearchContext& context_;
    TranspositionTable& table_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& legs_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& order_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& rank_;
    SearchLimits* limits_;
    // The sweep skips letters proven no better than alpha (off under a budget of nodes).
    bool skipRefuted_;
    std::uint64_t nodes_ = 0;
    bool stopped_ = false;
    RootResult partial_ {-kInfinity, -1};
};

extern template class Search<false>;
extern template class Search<true>;

} // namespace travolinde::solver
