// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

// The pieces of a node are one function to the compiler: called apart, they cost a tenth
// more instructions a node.
#define TRAVOLINDE_INLINE [[gnu::always_inline]] inline

namespace travolinde::solver {

namespace {

// Below this many free letters the table costs more than the search it saves.
constexpr int kTableMinFree = 5;
// The enhanced cutoff and the static bounds pay only on nodes with a subtree to save.
constexpr int kEnhancedCutoffMinFree = 6;
constexpr int kCostBoundsMinFree = 7;
// Nodes between two looks at the clock and at the other threads' stop.
constexpr std::uint64_t kClockInterval = 1024;
// Threads steer clear of each other's nodes from this many free letters up; below, a
// subtree is too small to be worth the look.
constexpr int kBusyMinFree = 12;

// The sum of the `count` smallest of `values` (count <= size).
int sumOfSmallest(std::array<int, kLetters>& values, int size, int count)
{
    std::partial_sort(values.begin(), values.begin() + count, values.begin() + size);
    return std::accumulate(values.begin(), values.begin() + count, 0);
}

} // namespace

template <bool Parallel> bool Search<Parallel>::stopped()
{
    if (nodes_ % kClockInterval != 0)
        return stopped_;
    SearchStops& stops = context_.stops;
    if (stops.all.requested()) {
        stopped_ = true;
    } else if (stops.outside && stops.outside->requested()) {
        stopped_ = true;
        stops.all.request();
    } else if (limits_ && limits_->spent(nodes_)) {
        stopped_ = true;
        stops.all.request();
    }
    return stopped_;
}

// Tries the table's move, then the mover's letters nearest first, while `tryMove` says no
// cutoff. With other threads at work, a letter whose position one of them is searching
// waits until the end, when that thread has most likely put its value in the table.
template <bool Parallel>
template <class TryMove>
void Search<Parallel>::forEachMove(
    std::uint32_t mask, int mover, int other, int tableMove, TryMove&& tryMove)
{
    bool tried = false;
    if (tableMove != TranspositionTable::kNoMove && (mask >> tableMove & 1u) != 0) {
        if (tryMove(tableMove))
            return;
        tried = true;
    }
    const bool steer = Parallel && std::popcount(mask) - 1 >= kBusyMinFree;
    int deferred[kLetters];
    int deferredCount = 0;
    const std::uint8_t* order = order_[mover].data();
    for (int k = 0; k < kLetters; ++k) {
        const int i = order[k];
        if ((mask >> i & 1u) == 0 || i == tableMove)
            continue;
        if (steer && tried && context_.busy->isBusy(positionKey(mask & ~(1u << i), other, i))) {
            deferred[deferredCount++] = i;
            continue;
        }
        tried = true;
        if (tryMove(i))
            return;
    }
    for (int k = 0; k < deferredCount; ++k)
        if (tryMove(deferred[k]))
            return;
}

template <bool Parallel>
int Search<Parallel>::lastTwoPicks(std::uint32_t mask, int mover, int other) const
{
    if (mask == 0)
        return 0;
    const int i = std::countr_zero(mask);
    const std::uint32_t rest = mask & (mask - 1);
    if (rest == 0)
        return -legs_[mover][i];
    const int j = std::countr_zero(rest);
    return std::max(legs_[other][j] - legs_[mover][i], legs_[other][i] - legs_[mover][j]);
}

// Each leg a side still makes ends on a different free letter and starts at the side's last
// letter or at another free letter, so it costs at least the shortest such leg into that
// letter and at most the longest. Summing the cheapest (dearest) of these over the side's
// number of legs bounds its remaining metres, and the value lies within
// [other's least - mover's most, other's most - mover's least].
template <bool Parallel>
bool Search<Parallel>::staticCut(
    std::uint32_t mask, int mover, int other, int alpha, int beta, int& bound) const
{
    const int free = std::popcount(mask);
    const int moverPicks = (free + 1) / 2;
    const int otherPicks = free / 2;
    const int moverLegs = moverPicks - (mover == kNoLetter ? 1 : 0);
    const int otherLegs = otherPicks - (other == kNoLetter ? 1 : 0);

    std::array<int, kLetters> moverLeast, otherLeast, moverMost, otherMost;
    int size = 0;
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const int j = std::countr_zero(m);
        int nearest = kInfinity;
        int farthest = 0;
        for (int k = 1; k < kLetters; ++k) {
            const int x = order_[j][k];
            if (mask >> x & 1u) {
                nearest = legs_[j][x];
                break;
            }
        }
        for (int k = kLetters - 1; k > 0; --k) {
            const int x = order_[j][k];
            if (mask >> x & 1u) {
                farthest = legs_[j][x];
                break;
            }
        }
        const int fromMover = legs_[mover][j];
        const int fromOther = legs_[other][j];
        moverLeast[size] = mover == kNoLetter ? nearest : std::min(nearest, fromMover);
        otherLeast[size] = other == kNoLetter ? nearest : std::min(nearest, fromOther);
        moverMost[size] = -std::max(farthest, fromMover);
        otherMost[size] = -std::max(farthest, fromOther);
        ++size;
    }
    const int moverMin = sumOfSmallest(moverLeast, size, moverLegs);
    const int otherMax = -sumOfSmallest(otherMost, size, otherLegs);
    if (otherMax - moverMin <= alpha) {
        bound = otherMax - moverMin;
        return true;
    }
    const int moverMax = -sumOfSmallest(moverMost, size, moverLegs);
    const int otherMin = sumOfSmallest(otherLeast, size, otherLegs);
    if (otherMin - moverMax >= beta) {
        bound = otherMin - moverMax;
        return true;
    }
    return false;
}

// What the table knows of the node: a value that settles it, or a narrower window and the
// table's move.
template <bool Parallel>
TRAVOLINDE_INLINE SearchValue Search<Parallel>::probeNode(
    std::uint64_t key, int& alpha, int& beta, int& tableMove) const
{
    TableEntry known;
    if (!table_.template probe<Parallel>(key, known))
        return std::nullopt;
    if (known.lower >= beta)
        return known.lower;
    if (known.upper <= alpha)
        return known.upper;
    if (known.lower == known.upper)
        return known.lower;
    alpha = std::max(alpha, known.lower);
    beta = std::min(beta, known.upper);
    tableMove = known.move;
    return std::nullopt;
}

// The enhanced cutoff: a child whose upper bound in the table already proves the node at
// least beta settles it before any child is searched. The value and the child, or nothing.
template <bool Parallel>
TRAVOLINDE_INLINE std::optional<RootResult> Search<Parallel>::childCutoff(
    std::uint32_t mask, int mover, int other, int beta) const
{
    // Each child sits in its own far-off bucket: ask for all of them before reading any,
    // so that their trips to memory overlap instead of following one another.
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        table_.prefetch(positionKey(mask & ~(1u << i), other, i));
    }
    const std::uint8_t* legs = legs_[mover].data();
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        TableEntry known;
        if (table_.template probe<Parallel>(positionKey(mask & ~(1u << i), other, i), known)) {
            const int atLeast = -legs[i] - known.upper;
            if (atLeast >= beta)
                return RootResult {atLeast, i};
        }
    }
    return std::nullopt;
}

// Keeps what a search within (alphaStart, beta) proved of `key`: fail-soft, a value at or
// beyond a bound of the window bounds the position on that side only.
template <bool Parallel>
TRAVOLINDE_INLINE void Search<Parallel>::storeResult(
    std::uint64_t key, int best, int bestMove, int alphaStart, int beta)
{
    const std::uint32_t root = context_.root;
    if (best >= beta)
        table_.template store<Parallel>(key, best, TranspositionTable::kNoUpper, bestMove, root);
    else if (best <= alphaStart)
        table_.template store<Parallel>(key, TranspositionTable::kNoLower, best, bestMove, root);
    else
        table_.template store<Parallel>(key, best, best, bestMove, root);
}

template <bool Parallel>
SearchValue Search<Parallel>::node(std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes_;
    if (stopped())
        return std::nullopt;
    const int free = std::popcount(mask);
    if (free <= 2)
        return lastTwoPicks(mask, mover, other);

    const std::uint64_t key = positionKey(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    if (free >= kTableMinFree) {
        if (const SearchValue known = probeNode(key, alpha, beta, tableMove))
            return known;
    }

    const SolverOptions& options = context_.options;
    if (options.costBounds && free >= kCostBoundsMinFree) {
        int bound = 0;
        if (staticCut(mask, mover, other, alpha, beta, bound))
            return bound;
    }
    if (options.enhancedCutoff && free >= kEnhancedCutoffMinFree) {
        if (const auto cut = childCutoff(mask, mover, other, beta)) {
            table_.template store<Parallel>(
                key, cut->value, TranspositionTable::kNoUpper, cut->move, context_.root);
            return cut->value;
        }
    }
    return searchChildren(mask, mover, other, free, key, alpha, beta, tableMove);
}

// The node's letters searched one after another, the table's move first, until one cuts;
// what they proved goes to the table.
template <bool Parallel>
TRAVOLINDE_INLINE SearchValue Search<Parallel>::searchChildren(std::uint32_t mask, int mover,
    int other, int free, std::uint64_t key, int alpha, int beta, int tableMove)
{
    const std::uint8_t* legs = legs_[mover].data();
    const int alphaStart = alpha;
    int best = -kInfinity;
    int bestMove = TranspositionTable::kNoMove;
    // Returns true on a cutoff, or once the search is stopped.
    auto tryMove = [&](int i) {
        const int cost = legs[i];
        const SearchValue child = node(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost);
        if (!child)
            return true;
        const int value = -cost - *child;
        if (value > best) {
            best = value;
            bestMove = i;
            if (best > alpha)
                alpha = best;
        }
        return best >= beta;
    };

    const bool marked = Parallel && free >= kBusyMinFree;
    if (marked)
        context_.busy->mark(key);
    forEachMove(mask, mover, other, tableMove, tryMove);
    if (marked)
        context_.busy->unmark(key);
    if (stopped_)
        return std::nullopt;
    if (free >= kTableMinFree)
        storeResult(key, best, bestMove, alphaStart, beta);
    return best;
}

template <bool Parallel>
std::optional<RootResult> Search<Parallel>::root(
    std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes_;
    const std::uint64_t key = positionKey(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    TableEntry known;
    if (table_.template probe<Parallel>(key, known))
        tableMove = known.move;

    const int alphaStart = alpha;
    RootResult best {-kInfinity, -1};
    auto tryMove = [&](int i) {
        const int cost = legs_[mover][i];
        const SearchValue child = node(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost);
        if (!child)
            return true;
        const int value = -cost - *child;
        if (value > best.value) {
            best = {value, i};
            alpha = std::max(alpha, value);
        }
        return best.value >= beta;
    };
    forEachMove(mask, mover, other, tableMove, tryMove);
    if (stopped_) {
        partial_ = best;
        return std::nullopt;
    }
    if (std::popcount(mask) >= kTableMinFree)
        storeResult(key, best.value, best.move, alphaStart, beta);
    return best;
}

template class Search<false>;
template class Search<true>;

} // namespace travolinde::solver
