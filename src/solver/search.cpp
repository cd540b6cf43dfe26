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

// Tries the table's move, then the mover's other letters of `moves` (a part of the free
// `mask`) nearest first, while `tryMove` says no cutoff. The nearest is found by a short walk
// down the mover's order, as most nodes that cut do so on it; only then are the rest ranked,
// each letter's place in that order one bit of a word walked from its lowest bit: the same
// order as the walk down the whole list, in fewer steps. With other threads at work, a
// letter whose position one of them is searching waits until the end, when that thread has
// most likely put its value in the table.
template <bool Parallel>
template <class TryMove>
TRAVOLINDE_INLINE void Search<Parallel>::forEachMove(std::uint32_t mask, std::uint32_t moves,
    int mover, int other, int free, int tableMove, TryMove&& tryMove)
{
    bool tried = false;
    if (tableMove != TranspositionTable::kNoMove && (moves >> tableMove & 1u) != 0) {
        if (tryMove(tableMove))
            return;
        tried = true;
        moves &= ~(1u << tableMove);
    }
    if (moves == 0)
        return;
    const bool steer = Parallel && free - 1 >= kBusyMinFree;
    int deferred[kLetters];
    int deferredCount = 0;
    // Tries letter i, or defers it; true on a cutoff.
    const auto step = [&](int i) {
        if (steer && tried && context_.busy->isBusy(positionKey(mask & ~(1u << i), other, i))) {
            deferred[deferredCount++] = i;
            return false;
        }
        tried = true;
        return tryMove(i);
    };
    const std::uint8_t* order = order_[mover].data();
    int k = 0;
    while ((moves >> order[k] & 1u) == 0)
        ++k;
    const int nearest = order[k];
    if (step(nearest))
        return;
    moves &= ~(1u << nearest);
    const std::uint8_t* rank = rank_[mover].data();
    std::uint32_t ranked = 0;
    for (std::uint32_t m = moves; m != 0; m &= m - 1)
        ranked |= 1u << rank[std::countr_zero(m)];
    for (; ranked != 0; ranked &= ranked - 1)
        if (step(order[std::countr_zero(ranked)]))
            return;
    for (int d = 0; d < deferredCount; ++d)
        if (tryMove(deferred[d]))
            return;
}

template <bool Parallel>
TRAVOLINDE_INLINE int Search<Parallel>::lastTwoPicks(std::uint32_t mask, int mover, int other) const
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

// Three free letters x, y and z, the mover m and the other side o on their last letters.
// Taking x leaves the other side the choice of the last two picks: y, leaving the mover z
// (worth leg(x,z) - leg(o,y) to the other side), or z, leaving y (leg(x,y) - leg(o,z)). So
// taking x is worth -leg(m,x) - max(leg(x,z) - leg(o,y), leg(x,y) - leg(o,z)) to the mover,
// likewise y and z, and the value is the largest of the three: exact in any window, with no
// move loop and no table.
template <bool Parallel>
TRAVOLINDE_INLINE int Search<Parallel>::lastThreePicks(
    std::uint32_t mask, int mover, int other) const
{
    const int x = std::countr_zero(mask);
    mask &= mask - 1;
    const int y = std::countr_zero(mask);
    mask &= mask - 1;
    const int z = std::countr_zero(mask);
    const std::uint8_t* m = legs_[mover].data();
    const std::uint8_t* o = legs_[other].data();
    const std::uint8_t* fromX = legs_[x].data();
    const std::uint8_t* fromY = legs_[y].data();
    const std::uint8_t* fromZ = legs_[z].data();
    const int takeX = -m[x] - std::max(fromX[z] - o[y], fromX[y] - o[z]);
    const int takeY = -m[y] - std::max(fromY[z] - o[x], fromY[x] - o[z]);
    const int takeZ = -m[z] - std::max(fromZ[y] - o[x], fromZ[x] - o[y]);
    return std::max({takeX, takeY, takeZ});
}

// Each leg a side still makes ends on a different free letter and starts at the side's last
// letter or at another free letter, so it costs at least the shortest such leg into that
// letter and at most the longest. Summing the cheapest (dearest) of these over the side's
// number of legs bounds its remaining metres, and the value lies within
// [other's least - mover's most, other's most - mover's least].
template <bool Parallel>
bool Search<Parallel>::staticCut(
    std::uint32_t mask, int mover, int other, int free, int alpha, int beta, int& bound) const
{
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
    const Bucket& bucket, std::uint64_t key, int& alpha, int& beta, int& tableMove) const
{
    TableEntry known;
    if (!TranspositionTable::probeBucket<Parallel>(bucket, key, known))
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

// The enhanced cutoff: every child's bounds in the table, read before any child is searched.
// A child whose upper bound proves the node at least beta settles it: true, with the value
// and the child in `cut`. A child whose lower bound L proves its letter worth at most
// -leg - L <= alpha is put in `sweep.skipped`, not to be searched, and the largest such
// figure with its letter starts the node's best. That is sound: a table bound is a true
// fact about the child's position, so the letter's value is at most that figure, at most
// alpha. Searched, the letter could only have failed low, and the node's fail-soft result
// stays a true bound: if every letter fails low, the node's value is at most the largest of
// the letters' upper bounds, which the skipped ones give as their figure; if one reaches
// past alpha, the skipped ones never mattered. (An unknown lower bound, kNoLower, could
// only be skipped in a window above every value the game has, where it is as true.)
template <bool Parallel>
TRAVOLINDE_INLINE bool Search<Parallel>::sweepChildren(std::uint32_t mask, int mover, int other,
    const Siblings& children, int alpha, int beta, Sweep& sweep, RootResult& cut) const
{
    // The children share one region of the table: ask for all its lines before reading
    // any, so that their trips to memory overlap instead of following one another.
    const int lines = table_.regionLines();
    for (int line = 0; line < lines; ++line)
        TranspositionTable::prefetchBucket(children.region + 2 * line);
    const std::uint8_t* legs = legs_[mover].data();
    for (std::uint32_t m = mask; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        TableEntry known;
        if (!TranspositionTable::probeBucket<Parallel>(
                *children.bucketOf(i), positionKey(mask & ~(1u << i), other, i), known))
            continue;
        const int atLeast = -legs[i] - known.upper;
        if (atLeast >= beta) {
            cut = {atLeast, i};
            return true;
        }
        const int atMost = -legs[i] - known.lower;
        if (skipRefuted_ && atMost <= alpha) {
            sweep.skipped |= 1u << i;
            if (atMost > sweep.best) {
                sweep.best = atMost;
                sweep.bestMove = i;
            }
        }
    }
    return false;
}

// Keeps what a search within (alphaStart, beta) proved of `key`: fail-soft, a value at or
// beyond a bound of the window bounds the position on that side only.
template <bool Parallel>
TRAVOLINDE_INLINE void Search<Parallel>::storeResult(
    Bucket& bucket, std::uint64_t key, int best, int bestMove, int alphaStart, int beta)
{
    const std::uint32_t root = context_.root;
    int lower = best;
    int upper = best;
    if (best >= beta)
        upper = TranspositionTable::kNoUpper;
    else if (best <= alphaStart)
        lower = TranspositionTable::kNoLower;
    TranspositionTable::storeBucket<Parallel>(bucket, key, lower, upper, bestMove, root);
}

template <bool Parallel>
SearchValue Search<Parallel>::node(
    std::uint32_t mask, int mover, int other, int alpha, int beta, int free, Bucket* bucket)
{
    ++nodes_;
    if (stopped())
        return std::nullopt;
    if (free <= 3)
        return free == 3 ? lastThreePicks(mask, mover, other) : lastTwoPicks(mask, mover, other);

    const std::uint64_t key = positionKey(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    if (free >= kTableMinFree) {
        if (const SearchValue known = probeNode(*bucket, key, alpha, beta, tableMove))
            return known;
    }

    const SolverOptions& options = context_.options;
    if (options.costBounds && free >= kCostBoundsMinFree) {
        int bound = 0;
        if (staticCut(mask, mover, other, free, alpha, beta, bound))
            return bound;
    }
    const Siblings children = table_.siblingsOf(mask, other);
    Sweep sweep;
    if (options.enhancedCutoff && free >= kEnhancedCutoffMinFree) {
        if (free > kEnhancedCutoffMinFree) {
            // The letter most likely searched first (the table's, else the nearest) sweeps
            // its own children next: their region is asked for now, to come in while this
            // node's sweep waits for its own. Most nodes that cut do so on that letter.
            int first = tableMove;
            if (first == TranspositionTable::kNoMove || (mask >> first & 1u) == 0) {
                const std::uint8_t* order = order_[mover].data();
                int k = 0;
                while ((mask >> order[k] & 1u) == 0)
                    ++k;
                first = order[k];
            }
            const Siblings next = table_.siblingsOf(mask & ~(1u << first), first);
            const int lines = table_.regionLines();
            for (int line = 0; line < lines; ++line)
                TranspositionTable::prefetchBucket(next.region + 2 * line);
        }
        RootResult cut;
        if (sweepChildren(mask, mover, other, children, alpha, beta, sweep, cut)) {
            TranspositionTable::storeBucket<Parallel>(
                *bucket, key, cut.value, TranspositionTable::kNoUpper, cut.move, context_.root);
            return cut.value;
        }
    }
    return searchChildren(
        mask, mover, other, free, bucket, key, alpha, beta, tableMove, sweep, children);
}

// The node's letters searched one after another, the table's move first, until one cuts;
// what they proved goes to the table. The letters the sweep skipped are not searched: their
// best figure starts the node's best.
template <bool Parallel>
TRAVOLINDE_INLINE SearchValue Search<Parallel>::searchChildren(std::uint32_t mask, int mover,
    int other, int free, Bucket* bucket, std::uint64_t key, int alpha, int beta, int tableMove,
    const Sweep& sweep, const Siblings& children)
{
    const std::uint8_t* legs = legs_[mover].data();
    const int alphaStart = alpha;
    int best = sweep.best;
    int bestMove = sweep.bestMove;
    // Returns true on a cutoff, or once the search is stopped.
    auto tryMove = [&](int i) {
        const int cost = legs[i];
        const SearchValue child = node(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost,
            free - 1, children.bucketOf(i));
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
    forEachMove(mask, mask & ~sweep.skipped, mover, other, free, tableMove, tryMove);
    if (marked)
        context_.busy->unmark(key);
    if (stopped_)
        return std::nullopt;
    if (free >= kTableMinFree)
        storeResult(*bucket, key, best, bestMove, alphaStart, beta);
    return best;
}

template <bool Parallel>
std::optional<RootResult> Search<Parallel>::root(
    std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes_;
    const int free = std::popcount(mask);
    const std::uint64_t key = positionKey(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    TableEntry known;
    if (table_.template probe<Parallel>(key, known))
        tableMove = known.move;

    const int alphaStart = alpha;
    RootResult best {-kInfinity, -1};
    const Siblings children = table_.siblingsOf(mask, other);
    auto tryMove = [&](int i) {
        const int cost = legs_[mover][i];
        const SearchValue child = node(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost,
            free - 1, children.bucketOf(i));
        if (!child)
            return true;
        const int value = -cost - *child;
        if (value > best.value) {
            best = {value, i};
            alpha = std::max(alpha, value);
        }
        return best.value >= beta;
    };
    forEachMove(mask, mask, mover, other, free, tableMove, tryMove);
    if (stopped_) {
        partial_ = best;
        return std::nullopt;
    }
    if (free >= kTableMinFree)
        storeResult(*table_.bucketFor(key), key, best.value, best.move, alphaStart, beta);
    return best;
}

template class Search<false>;
template class Search<true>;

} // namespace travolinde::solver
