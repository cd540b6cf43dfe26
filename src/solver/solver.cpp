#include "solver/solver.h"

#include "engine/distance.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

namespace travolinde::solver {

namespace {

// Beyond any value: a side has at most 12 legs of at most 45 metres.
constexpr int kInfinity = 1000;
// Below this many free letters the table costs more than the search it saves.
constexpr int kTableMinFree = 5;
// The enhanced cutoff and the static bounds pay only on nodes with a subtree to save.
constexpr int kEnhancedCutoffMinFree = 6;
constexpr int kCostBoundsMinFree = 7;
// Nodes between two looks at the clock.
constexpr std::uint64_t kClockInterval = 4096;

std::uint64_t keyOf(std::uint32_t mask, int mover, int other)
{
    return mask | static_cast<std::uint64_t>(mover) << 26 | static_cast<std::uint64_t>(other) << 31;
}

// The sum of the `count` smallest of `values` (count <= size).
int sumOfSmallest(std::array<int, kLetters>& values, int size, int count)
{
    std::partial_sort(values.begin(), values.begin() + count, values.begin() + size);
    return std::accumulate(values.begin(), values.begin() + count, 0);
}

} // namespace

Solver::Solver(const SolverOptions& options)
    : options_(options)
    , table_(options.tableBytes)
{
}

void Solver::clear()
{
    table_.clear();
    haveBoard_ = false;
}

void Solver::setBoard(const std::array<Cell, kLetters>& cells)
{
    if (haveBoard_ && cells == cells_)
        return;
    // Values of another board would be wrong here.
    table_.clear();
    cells_ = cells;
    haveBoard_ = true;
    for (int a = 0; a < kLetters; ++a)
        for (int b = 0; b < kLetters; ++b)
            legs_[a][b] = static_cast<std::uint8_t>(
                legMetres(cells[a].row, cells[a].col, cells[b].row, cells[b].col));
    legs_[kNoLetter].fill(0);

    for (int a = 0; a < kLetters; ++a) {
        std::array<int, kLetters> letters;
        std::iota(letters.begin(), letters.end(), 0);
        std::stable_sort(letters.begin(), letters.end(),
            [&](int x, int y) { return legs_[a][x] < legs_[a][y]; });
        for (int k = 0; k < kLetters; ++k)
            order_[a][k] = static_cast<std::uint8_t>(letters[k]);
    }
    // A start letter among close neighbours makes short first legs likely.
    std::array<int, kLetters> nearest;
    for (int a = 0; a < kLetters; ++a)
        nearest[a] = legs_[a][order_[a][1]];
    std::array<int, kLetters> letters;
    std::iota(letters.begin(), letters.end(), 0);
    std::stable_sort(
        letters.begin(), letters.end(), [&](int x, int y) { return nearest[x] < nearest[y]; });
    for (int k = 0; k < kLetters; ++k)
        order_[kNoLetter][k] = static_cast<std::uint8_t>(letters[k]);
}

void Solver::setProgress(std::function<void()> tick, std::chrono::nanoseconds every)
{
    tick_ = std::move(tick);
    tickEvery_ = every;
}

bool Solver::timeUp()
{
    if (nodes_ % kClockInterval == 0 && (timed_ || tick_)) {
        const auto now = std::chrono::steady_clock::now();
        if (timed_ && now >= deadline_)
            aborted_ = true;
        if (tick_ && now >= nextTick_) {
            nextTick_ = now + tickEvery_;
            tick_();
        }
    }
    return aborted_;
}

int Solver::lastTwoPicks(std::uint32_t mask, int mover, int other) const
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
bool Solver::staticCut(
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

int Solver::search(std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes_;
    if (timeUp())
        return 0;
    const int free = std::popcount(mask);
    if (free <= 2)
        return lastTwoPicks(mask, mover, other);

    const std::uint64_t key = keyOf(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    if (free >= kTableMinFree) {
        TableEntry known;
        if (table_.probe(key, known)) {
            if (known.lower >= beta)
                return known.lower;
            if (known.upper <= alpha)
                return known.upper;
            if (known.lower == known.upper)
                return known.lower;
            alpha = std::max(alpha, known.lower);
            beta = std::min(beta, known.upper);
            tableMove = known.move;
        }
    }

    if (options_.costBounds && free >= kCostBoundsMinFree) {
        int bound = 0;
        if (staticCut(mask, mover, other, alpha, beta, bound))
            return bound;
    }

    const std::uint8_t* legs = legs_[mover].data();
    if (options_.enhancedCutoff && free >= kEnhancedCutoffMinFree) {
        // Each child sits in its own far-off bucket: ask for all of them before reading any,
        // so that their trips to memory overlap instead of following one another.
        for (std::uint32_t m = mask; m != 0; m &= m - 1) {
            const int i = std::countr_zero(m);
            table_.prefetch(keyOf(mask & ~(1u << i), other, i));
        }
        for (std::uint32_t m = mask; m != 0; m &= m - 1) {
            const int i = std::countr_zero(m);
            TableEntry known;
            if (table_.probe(keyOf(mask & ~(1u << i), other, i), known)) {
                const int atLeast = -legs[i] - known.upper;
                if (atLeast >= beta) {
                    table_.store(key, atLeast, TranspositionTable::kNoUpper, i, root_);
                    return atLeast;
                }
            }
        }
    }

    const int alphaStart = alpha;
    int best = -kInfinity;
    int bestMove = TranspositionTable::kNoMove;
    // Returns true on a cutoff.
    auto tryMove = [&](int i) {
        const int cost = legs[i];
        const int value = -cost - search(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost);
        if (value > best) {
            best = value;
            bestMove = i;
            if (best > alpha)
                alpha = best;
        }
        return best >= beta || aborted_;
    };

    bool cut = tableMove != TranspositionTable::kNoMove && tryMove(tableMove);
    const std::uint8_t* order = order_[mover].data();
    for (int k = 0; k < kLetters && !cut; ++k) {
        const int i = order[k];
        if ((mask >> i & 1u) != 0 && i != tableMove)
            cut = tryMove(i);
    }
    if (aborted_)
        return 0;

    if (free >= kTableMinFree) {
        if (best >= beta)
            table_.store(key, best, TranspositionTable::kNoUpper, bestMove, root_);
        else if (best <= alphaStart)
            table_.store(key, TranspositionTable::kNoLower, best, bestMove, root_);
        else
            table_.store(key, best, best, bestMove, root_);
    }
    return best;
}

// The root differs from the other nodes in two ways: it must name its move, and it never
// answers from the table, whose bounds say nothing of which move reaches them.
Solver::RootResult Solver::searchRoot(std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes_;
    const std::uint64_t key = keyOf(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    TableEntry known;
    if (table_.probe(key, known))
        tableMove = known.move;

    const int alphaStart = alpha;
    RootResult best {-kInfinity, -1};
    auto tryMove = [&](int i) {
        const int cost = legs_[mover][i];
        const int value = -cost - search(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost);
        if (aborted_)
            return true;
        if (value > best.value) {
            best = {value, i};
            alpha = std::max(alpha, value);
        }
        return best.value >= beta;
    };
    bool cut = tableMove != TranspositionTable::kNoMove && (mask >> tableMove & 1u) != 0
        && tryMove(tableMove);
    for (int k = 0; k < kLetters && !cut; ++k) {
        const int i = order_[mover][k];
        if ((mask >> i & 1u) != 0 && i != tableMove)
            cut = tryMove(i);
    }
    if (aborted_) {
        rootPartial_ = best;
        return best;
    }
    if (std::popcount(mask) >= kTableMinFree) {
        if (best.value >= beta)
            table_.store(key, best.value, TranspositionTable::kNoUpper, best.move, root_);
        else if (best.value <= alphaStart)
            table_.store(key, TranspositionTable::kNoLower, best.value, best.move, root_);
        else
            table_.store(key, best.value, best.value, best.move, root_);
    }
    return best;
}

int Solver::greedyValue(std::uint32_t mask, int mover, int other) const
{
    // Both sides take their nearest free letter to the end; positive favours the mover.
    int sides[2] = {mover, other};
    int metres[2] = {0, 0};
    for (int side = 0; mask != 0; side ^= 1) {
        const std::uint8_t* order = order_[sides[side]].data();
        int k = 0;
        while ((mask >> order[k] & 1u) == 0)
            ++k;
        const int i = order[k];
        metres[side] += legs_[sides[side]][i];
        sides[side] = i;
        mask &= ~(1u << i);
    }
    return metres[1] - metres[0];
}

int Solver::greedyMove(std::uint32_t mask, int mover, int other) const
{
    int best = -kInfinity;
    int bestMove = -1;
    for (int k = 0; k < kLetters; ++k) {
        const int i = order_[mover][k];
        if ((mask >> i & 1u) == 0)
            continue;
        const int value = -legs_[mover][i] - greedyValue(mask & ~(1u << i), other, i);
        if (value > best) {
            best = value;
            bestMove = i;
        }
    }
    return bestMove;
}

SolveResult Solver::solve(const Position& position, std::optional<std::chrono::nanoseconds> budget)
{
    SolveResult result;
    if (!isValid(position))
        return result;
    const std::uint32_t mask = position.freeMask;
    const int mover = position.moverLast;
    const int other = position.otherLast;
    if (mask == 0) {
        result.proven = true;
        return result;
    }
    setBoard(position.cells);
    root_ = mask;
    nodes_ = 0;
    aborted_ = false;
    rootPartial_ = {-kInfinity, -1};
    timed_ = budget.has_value();
    if (timed_)
        deadline_ = std::chrono::steady_clock::now() + *budget;
    nextTick_ = std::chrono::steady_clock::now() + tickEvery_;

    int lower = -kInfinity;
    int upper = kInfinity;
    // The move vouched for by `lower`: it reaches at least that value.
    int move = -1;
    int guess = greedyValue(mask, mover, other);
    if (!options_.nullWindow) {
        const RootResult root = searchRoot(mask, mover, other, -kInfinity, kInfinity);
        if (!aborted_) {
            lower = upper = root.value;
            move = root.move;
        }
    } else {
        TableEntry known;
        if (table_.probe(keyOf(mask, mover, other), known))
            guess = std::clamp(guess, known.lower, known.upper);
        while (lower < upper) {
            const int beta = guess == lower ? guess + 1 : guess;
            const RootResult root = searchRoot(mask, mover, other, beta - 1, beta);
            if (aborted_)
                break;
            if (root.value < beta) {
                upper = root.value;
            } else {
                lower = root.value;
                move = root.move;
            }
            guess = root.value;
        }
    }
    timed_ = false;

    result.nodes = nodes_;
    result.lowerBound = lower;
    result.upperBound = upper;
    result.proven = lower == upper;
    result.value = result.proven ? lower : std::clamp(guess, lower, upper);
    // Out of time: a root move whose own value is known beats a guess.
    // Only a full-window root knows its completed moves' values; a null window knows bounds.
    if (move < 0 && !options_.nullWindow && rootPartial_.move >= 0) {
        move = rootPartial_.move;
        result.lowerBound = rootPartial_.value;
        result.value = std::max(result.value, rootPartial_.value);
    }
    result.move = move >= 0 ? move : greedyMove(mask, mover, other);
    return result;
}

} // namespace travolinde::solver
