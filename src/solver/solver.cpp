// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/solver.h"

#include "solver/parallel_search.h"
#include "solver/playouts.h"
#include "solver/search.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace travolinde::solver {

namespace {

// Holds the solver for its one caller while it lives; a second caller at the same time is a
// fault of the program, which debug builds stop at once.
class OneCaller {
public:
    explicit OneCaller([[maybe_unused]] std::atomic<bool>& inUse)
#ifndef NDEBUG
        : inUse_(inUse)
    {
        // The exchange returns the old value, so true means another caller is still inside. Its
        // acquire pairs with the destructor's release, so a caller sees all that the one before it
        // wrote.
        if (inUse_.exchange(true, std::memory_order_acquire)) {
            std::fputs("travolinde: errore interno: il risolutore usato da due chiamanti "
                       "insieme\n",
                stderr);
            std::abort();
        }
    }
    ~OneCaller()
    {
        inUse_.store(false, std::memory_order_release);
    }

private:
    std::atomic<bool>& inUse_;
#else
    {
    }
#endif
    // A copy would lower the flag while the first holder is still at work.
    OneCaller(const OneCaller&) = delete;
    OneCaller& operator=(const OneCaller&) = delete;
};

} // namespace

Solver::Solver(const SolverOptions& options)
    : options_(options)
    , table_(options.tableBytes)
{
}

void Solver::clear()
{
    const OneCaller caller(inUse_);
    table_.clear();
    // With no board held, the next useBoard() builds one again even for the same cells, and does
    // not empty the table a second time.
    haveBoard_ = false;
}

int Solver::knownMove(const Position& position) const
{
    const OneCaller caller(inUse_);
    TableEntry known;
    // The order matters: table entries belong to the board last set, so the cells are compared
    // before the key is looked up, and `known` is read only after a probe that found something.
    // The stored move must also be free here.
    if (!haveBoard_ || position.cells != cells_ || !isValid(position)
        || !table_.probe(position.key(), known) || known.move == TranspositionTable::kNoMove
        || !position.isFree(known.move))
        return -1;
    return known.move;
}

bool Solver::setBoard(const Position& position)
{
    const OneCaller caller(inUse_);
    return useBoard(position);
}

// Does the work of setBoard() without taking OneCaller, because test() and solve() already hold it
// and taking it twice aborts a debug build. For the same cells the table is kept, so what one
// search proved helps the next.
bool Solver::useBoard(const Position& position)
{
    if (haveBoard_ && position.cells == cells_)
        return false;
    // Values of another board would be wrong here. Before the first board the table holds
    // nothing, at most pages written ahead, which are kept.
    if (haveBoard_) {
        if (options_.keepTableOnNewBoard)
            table_.wipe();
        else
            table_.clear();
    }
    cells_ = position.cells;
    haveBoard_ = true;
    board_.build(position);
    return true;
}

Solver::ProgressGuard Solver::showProgress(
    std::function<void()> tick, std::chrono::nanoseconds every)
{
    setProgress(std::move(tick), every);
    return ProgressGuard(this);
}

void Solver::setProgress(std::function<void()> tick, std::chrono::nanoseconds every)
{
    // searchRoot() hands out the address of tick_, so it must not be replaced while a search runs.
    // An empty function means no tick.
    tick_ = std::move(tick);
    tickEvery_ = every;
}

// The one search behind test() and solve(), which must have set the board first. With `testBeta`
// it answers a single question about that bound, without it the search is for the value. The
// stops, limits and context are locals, so no thread may use them after the return.
RootSearch Solver::searchRoot(const Position& position,
    std::optional<std::chrono::nanoseconds> budget, const StopRequest* stop, int guess,
    std::optional<int> testBeta)
{
    const std::uint32_t mask = position.freeMask;
    const int mover = position.moverLast;
    const int other = position.otherLast;
    SearchStops stops;
    stops.outside = stop;
    SearchLimits limits(options_.clock ? *options_.clock : runningClock(), budget,
        options_.nodeBudget, &tick_, tickEvery_);

    const bool severalThreads = options_.nullWindow || testBeta;
    // `threads` counts the calling thread too: 4 gives 3 helpers, and 0 or less gives none.
    const int helpers = severalThreads && std::popcount(mask) >= options_.parallelMinFree
        ? std::max(options_.threads, 1) - 1
        : 0;
    // The search reads and writes the table without asking whether its memory is there;
    // taken before any thread starts, so that no two of them take it at once.
    table_.reserve();
    if (helpers > 0) {
        // Made at the first search with helpers and kept for later ones.
        if (!busy_)
            busy_ = std::make_unique<BusyPositions>();
    }
    const SearchContext context {board_, table_, busy_.get(), options_, stops, mask};
    return helpers > 0
        ? searchTogether<true>(context, limits, helpers, mask, mover, other, guess, testBeta)
        : searchTogether<false>(context, limits, 0, mask, mover, other, guess, testBeta);
}

TestResult Solver::test(const Position& position, int beta,
    std::optional<std::chrono::nanoseconds> budget, const StopRequest* stop)
{
    const OneCaller caller(inUse_);
    TestResult result;
    if (!isValid(position))
        return result;
    if (position.freeMask == 0) {
        // With no letter left the value is 0, so the answer is yes just for a beta of 0 or less.
        result.atLeast = 0 >= beta;
        return result;
    }
    useBoard(position);
    const RootSearch found = searchRoot(position, budget, stop, beta, beta);
    result.nodes = found.nodes;
    if (found.proof) {
        // A yes is backed by the lower bound, a no by the upper. For beta 5, a proven lower bound
        // of 7 gives yes with bound 7, and an upper bound of 3 gives no with bound 3.
        result.atLeast = found.proof->lower >= beta;
        result.bound = *result.atLeast ? found.proof->lower : found.proof->upper;
    }
    return result;
}

SolveResult Solver::solve(const Position& position, std::optional<std::chrono::nanoseconds> budget,
    const StopRequest* stop)
{
    const OneCaller caller(inUse_);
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
    useBoard(position);

    // Needs useBoard() first, as the playout reads the board's tables.
    int guess = greedyValue(board_, mask, mover, other);
    TableEntry known;
    if (options_.nullWindow && table_.probe(position.key(), known))
        guess = std::clamp(guess, known.lower, known.upper);
    const RootSearch found = searchRoot(position, budget, stop, guess, std::nullopt);

    result.nodes = found.nodes;
    if (found.proof) {
        result.proven = true;
        result.value = result.lowerBound = result.upperBound = found.proof->lower;
        result.move = found.proof->move;
        return result;
    }
    // Stopped: what the main thread proved.
    const RootBounds& main = found.main;
    result.lowerBound = main.lower;
    result.upperBound = main.upper;
    // The last guess is unproven, so it is pulled inside the bounds that are.
    result.value = std::clamp(main.guess, main.lower, main.upper);
    int move = main.move;
    // Only a full-window root knows its completed moves' values; a null window knows bounds.
    if (move < 0 && !options_.nullWindow && found.partial.move >= 0) {
        move = found.partial.move;
        // The mover is free to take this letter, so the position is worth at least its value.
        result.lowerBound = found.partial.value;
        result.value = std::max(result.value, found.partial.value);
    }
    // Even a solve stopped before it settled on a letter has one to return, since some letter is
    // free here.
    result.move = move >= 0 ? move : greedyMove(board_, mask, mover, other);
    return result;
}

} // namespace travolinde::solver
