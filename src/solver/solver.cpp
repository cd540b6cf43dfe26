#include "solver/solver.h"

#include "engine/background_worker.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace travolinde::solver {

namespace {

// Beyond any value: a side has at most 12 legs of at most 45 metres.
constexpr int kInfinity = 1000;
// Below this many free letters the table costs more than the search it saves.
constexpr int kTableMinFree = 5;
// The enhanced cutoff and the static bounds pay only on nodes with a subtree to save.
constexpr int kEnhancedCutoffMinFree = 6;
constexpr int kCostBoundsMinFree = 7;
// Nodes between two looks at the clock and at the other threads' stop.
constexpr std::uint64_t kClockInterval = 1024;
// Below this many free letters a search takes milliseconds: one thread does it.
constexpr int kParallelMinFree = 16;
// Threads steer clear of each other's nodes from this many free letters up; below, a
// subtree is too small to be worth the look.
constexpr int kBusyMinFree = 12;
constexpr int kBusyBits = 16;

std::size_t busySlot(std::uint64_t key)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBusyBits));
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

int Solver::knownMove(const Position& position) const
{
    TableEntry known;
    if (!haveBoard_ || position.cells != cells_ || !isValid(position)
        || !table_.probe(position.key(), known) || known.move == TranspositionTable::kNoMove
        || (position.freeMask >> known.move & 1u) == 0)
        return -1;
    return known.move;
}

void Solver::setBoard(const Position& position)
{
    if (haveBoard_ && position.cells == cells_)
        return;
    // Values of another board would be wrong here.
    table_.clear();
    cells_ = position.cells;
    haveBoard_ = true;
    for (int a = 0; a <= kNoLetter; ++a)
        for (int b = 0; b < kLetters; ++b)
            legs_[a][b] = static_cast<std::uint8_t>(position.leg(a, b));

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

Solver::ProgressGuard Solver::showProgress(
    std::function<void()> tick, std::chrono::nanoseconds every)
{
    setProgress(std::move(tick), every);
    return ProgressGuard(this);
}

void Solver::setProgress(std::function<void()> tick, std::chrono::nanoseconds every)
{
    tick_ = std::move(tick);
    tickEvery_ = every;
}

// What the threads of one solve share besides the board and the table.
struct Solver::Shared {
    std::uint32_t root = 0;
    bool timed = false;
    std::chrono::steady_clock::time_point deadline {};
    std::chrono::steady_clock::time_point nextTick {};
    // Raised by another thread to end the search early; may be null.
    const std::atomic<bool>* outside = nullptr;
    // Set once the search is over for every thread: proven by one of them, or out of time.
    std::atomic<bool> stop {false};
    std::mutex proofLock;
    bool proven = false;
    int provenValue = 0;
    int provenMove = -1;
};

template <bool Parallel> class Solver::Worker {
public:
    struct RootResult {
        int value;
        int move;
    };

    Worker(Solver& solver, Shared& shared, bool main)
        : solver_(solver)
        , shared_(shared)
        , table_(solver.table_)
        , legs_(solver.legs_)
        , order_(solver.order_)
        , busy_(solver.busy_.get())
        , main_(main)
    {
    }

    // MTD(f) (or one full-window search) from `guess`. The bounds it proved and the move
    // vouched for by the lower one are left in lower, upper and move.
    void run(std::uint32_t mask, int mover, int other, int guess);

    int lower = -kInfinity;
    int upper = kInfinity;
    int move = -1;
    int guess = 0;
    std::uint64_t nodes = 0;
    bool aborted = false;
    // Set when the clock stops a full-window root search: its best completed move so far.
    RootResult rootPartial {-kInfinity, -1};

private:
    int search(std::uint32_t mask, int mover, int other, int alpha, int beta);
    RootResult searchRoot(std::uint32_t mask, int mover, int other, int alpha, int beta);
    int lastTwoPicks(std::uint32_t mask, int mover, int other) const;
    bool staticCut(std::uint32_t mask, int mover, int other, int alpha, int beta, int& bound) const;
    bool timeUp();

    bool isBusy(std::uint64_t key) const
    {
        return std::atomic_ref<std::uint64_t>(busy_[busySlot(key)]).load(std::memory_order_relaxed)
            == key;
    }
    void markBusy(std::uint64_t key)
    {
        std::atomic_ref<std::uint64_t>(busy_[busySlot(key)]).store(key, std::memory_order_relaxed);
    }
    void unmarkBusy(std::uint64_t key)
    {
        std::atomic_ref<std::uint64_t>(busy_[busySlot(key)])
            .compare_exchange_strong(key, 0, std::memory_order_relaxed);
    }

    // Tries the table's move, then the mover's letters nearest first, while `tryMove` says no
    // cutoff. With other threads at work, a letter whose position one of them is searching
    // waits until the end, when that thread has most likely put its value in the table.
    template <class TryMove>
    void forEachMove(std::uint32_t mask, int mover, int other, int tableMove, TryMove&& tryMove)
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
            if (steer && tried && isBusy(positionKey(mask & ~(1u << i), other, i))) {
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

    Solver& solver_;
    Shared& shared_;
    TranspositionTable& table_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& legs_;
    const std::array<std::array<std::uint8_t, kLetters>, kLetters + 1>& order_;
    std::uint64_t* busy_;
    bool main_;
};

template <bool Parallel> bool Solver::Worker<Parallel>::timeUp()
{
    if (nodes % kClockInterval != 0)
        return aborted;
    if (shared_.stop.load(std::memory_order_relaxed)) {
        aborted = true;
    } else if (shared_.outside && shared_.outside->load(std::memory_order_relaxed)) {
        aborted = true;
        shared_.stop.store(true, std::memory_order_relaxed);
    } else if (main_ && (shared_.timed || solver_.tick_ || solver_.options_.nodeBudget != 0)) {
        const auto now = std::chrono::steady_clock::now();
        if ((shared_.timed && now >= shared_.deadline)
            || (solver_.options_.nodeBudget != 0 && nodes >= solver_.options_.nodeBudget)) {
            aborted = true;
            shared_.stop.store(true, std::memory_order_relaxed);
        }
        if (solver_.tick_ && now >= shared_.nextTick) {
            shared_.nextTick = now + solver_.tickEvery_;
            solver_.tick_();
        }
    }
    return aborted;
}

template <bool Parallel>
int Solver::Worker<Parallel>::lastTwoPicks(std::uint32_t mask, int mover, int other) const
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
bool Solver::Worker<Parallel>::staticCut(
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

template <bool Parallel>
int Solver::Worker<Parallel>::search(std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes;
    if (timeUp())
        return 0;
    const int free = std::popcount(mask);
    if (free <= 2)
        return lastTwoPicks(mask, mover, other);

    const std::uint64_t key = positionKey(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    if (free >= kTableMinFree) {
        TableEntry known;
        if (table_.template probe<Parallel>(key, known)) {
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

    if (solver_.options_.costBounds && free >= kCostBoundsMinFree) {
        int bound = 0;
        if (staticCut(mask, mover, other, alpha, beta, bound))
            return bound;
    }

    const std::uint8_t* legs = legs_[mover].data();
    if (solver_.options_.enhancedCutoff && free >= kEnhancedCutoffMinFree) {
        // Each child sits in its own far-off bucket: ask for all of them before reading any,
        // so that their trips to memory overlap instead of following one another.
        for (std::uint32_t m = mask; m != 0; m &= m - 1) {
            const int i = std::countr_zero(m);
            table_.prefetch(positionKey(mask & ~(1u << i), other, i));
        }
        for (std::uint32_t m = mask; m != 0; m &= m - 1) {
            const int i = std::countr_zero(m);
            TableEntry known;
            if (table_.template probe<Parallel>(positionKey(mask & ~(1u << i), other, i), known)) {
                const int atLeast = -legs[i] - known.upper;
                if (atLeast >= beta) {
                    table_.template store<Parallel>(
                        key, atLeast, TranspositionTable::kNoUpper, i, shared_.root);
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
        return best >= beta || aborted;
    };

    const bool marked = Parallel && free >= kBusyMinFree;
    if (marked)
        markBusy(key);
    forEachMove(mask, mover, other, tableMove, tryMove);
    if (marked)
        unmarkBusy(key);
    if (aborted)
        return 0;

    if (free >= kTableMinFree) {
        if (best >= beta)
            table_.template store<Parallel>(
                key, best, TranspositionTable::kNoUpper, bestMove, shared_.root);
        else if (best <= alphaStart)
            table_.template store<Parallel>(
                key, TranspositionTable::kNoLower, best, bestMove, shared_.root);
        else
            table_.template store<Parallel>(key, best, best, bestMove, shared_.root);
    }
    return best;
}

// The root differs from the other nodes in two ways: it must name its move, and it never
// answers from the table, whose bounds say nothing of which move reaches them.
template <bool Parallel>
typename Solver::Worker<Parallel>::RootResult Solver::Worker<Parallel>::searchRoot(
    std::uint32_t mask, int mover, int other, int alpha, int beta)
{
    ++nodes;
    const std::uint64_t key = positionKey(mask, mover, other);
    int tableMove = TranspositionTable::kNoMove;
    TableEntry known;
    if (table_.template probe<Parallel>(key, known))
        tableMove = known.move;

    const int alphaStart = alpha;
    RootResult best {-kInfinity, -1};
    auto tryMove = [&](int i) {
        const int cost = legs_[mover][i];
        const int value = -cost - search(mask & ~(1u << i), other, i, -beta - cost, -alpha - cost);
        if (aborted)
            return true;
        if (value > best.value) {
            best = {value, i};
            alpha = std::max(alpha, value);
        }
        return best.value >= beta;
    };
    forEachMove(mask, mover, other, tableMove, tryMove);
    if (aborted) {
        rootPartial = best;
        return best;
    }
    if (std::popcount(mask) >= kTableMinFree) {
        if (best.value >= beta)
            table_.template store<Parallel>(
                key, best.value, TranspositionTable::kNoUpper, best.move, shared_.root);
        else if (best.value <= alphaStart)
            table_.template store<Parallel>(
                key, TranspositionTable::kNoLower, best.value, best.move, shared_.root);
        else
            table_.template store<Parallel>(key, best.value, best.value, best.move, shared_.root);
    }
    return best;
}

template <bool Parallel>
void Solver::Worker<Parallel>::run(std::uint32_t mask, int mover, int other, int firstGuess)
{
    guess = firstGuess;
    if (!solver_.options_.nullWindow) {
        const RootResult root = searchRoot(mask, mover, other, -kInfinity, kInfinity);
        if (aborted)
            return;
        lower = upper = root.value;
        move = root.move;
    }
    while (lower < upper) {
        const int beta = guess == lower ? guess + 1 : guess;
        const RootResult root = searchRoot(mask, mover, other, beta - 1, beta);
        if (aborted)
            return;
        if (root.value < beta) {
            upper = root.value;
        } else {
            lower = root.value;
            move = root.move;
        }
        guess = root.value;
    }
    if (aborted)
        return;
    // Proven: the first thread to get here ends the search for all.
    const std::lock_guard lock(shared_.proofLock);
    if (!shared_.proven) {
        shared_.proven = true;
        shared_.provenValue = lower;
        shared_.provenMove = move;
        shared_.stop.store(true, std::memory_order_relaxed);
    }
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

SolveResult Solver::solve(const Position& position, std::optional<std::chrono::nanoseconds> budget,
    const std::atomic<bool>* stop)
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
    setBoard(position);

    Shared shared;
    shared.root = mask;
    shared.timed = budget.has_value();
    shared.outside = stop;
    const auto now = std::chrono::steady_clock::now();
    if (shared.timed)
        shared.deadline = now + *budget;
    shared.nextTick = now + tickEvery_;

    int guess = greedyValue(mask, mover, other);
    TableEntry known;
    if (options_.nullWindow && table_.probe(positionKey(mask, mover, other), known))
        guess = std::clamp(guess, known.lower, known.upper);

    const int helpers = options_.nullWindow && std::popcount(mask) >= kParallelMinFree
        ? std::max(options_.threads, 1) - 1
        : 0;
    if (helpers > 0) {
        // Taken before the threads start, so that no two of them take it at once.
        table_.reserve();
        if (!busy_)
            busy_ = std::make_unique<std::uint64_t[]>(std::size_t {1} << kBusyBits);
    }
    return helpers > 0 ? searchWith<true>(mask, mover, other, guess, helpers, shared)
                       : searchWith<false>(mask, mover, other, guess, 0, shared);
}

template <bool Parallel>
SolveResult Solver::searchWith(
    std::uint32_t mask, int mover, int other, int guess, int helpers, Shared& shared)
{
    Worker<Parallel> main(*this, shared, true);
    std::vector<Worker<Parallel>> others;
    others.reserve(static_cast<std::size_t>(helpers));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(helpers));
    for (int t = 0; t < helpers; ++t) {
        Worker<Parallel>& helper = others.emplace_back(*this, shared, false);
        try {
            threads.push_back(signalFreeThread(
                [&helper, mask, mover, other, guess] { helper.run(mask, mover, other, guess); }));
        } catch (const std::system_error&) {
            // The system has no thread to spare: the search goes on with those it has.
            others.pop_back();
            break;
        }
    }
    main.run(mask, mover, other, guess);
    shared.stop.store(true, std::memory_order_relaxed);
    for (std::thread& thread : threads)
        thread.join();

    SolveResult result;
    result.nodes = main.nodes;
    for (const Worker<Parallel>& helper : others)
        result.nodes += helper.nodes;
    if (shared.proven) {
        result.proven = true;
        result.value = result.lowerBound = result.upperBound = shared.provenValue;
        result.move = shared.provenMove;
        return result;
    }
    // Out of time: what the main thread proved.
    result.lowerBound = main.lower;
    result.upperBound = main.upper;
    result.value = std::clamp(main.guess, main.lower, main.upper);
    int move = main.move;
    // Only a full-window root knows its completed moves' values; a null window knows bounds.
    if (move < 0 && !options_.nullWindow && main.rootPartial.move >= 0) {
        move = main.rootPartial.move;
        result.lowerBound = main.rootPartial.value;
        result.value = std::max(result.value, main.rootPartial.value);
    }
    result.move = move >= 0 ? move : greedyMove(mask, mover, other);
    return result;
}

} // namespace travolinde::solver
