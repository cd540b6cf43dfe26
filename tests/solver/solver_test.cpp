// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/replay.h"
#include "platform/running_clock.h"
#include "solver/solver.h"
#include "solver_positions.h"
#include "solver_reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace travolinde {
namespace {

using solver::Solver;
using solver::SolverOptions;
using testing::afterPick;
using testing::referenceLeg;
using testing::referenceValue;
using Clock = std::chrono::steady_clock;

// Small tables keep the sanitizer builds light; the last one has a single bucket, so
// nearly every store evicts another position.
constexpr std::size_t kSmallTable = std::size_t {1} << 20;

struct Variant {
    const char* name;
    SolverOptions options;
};

SolverOptions defaultOptions(std::size_t tableBytes)
{
    SolverOptions options;
    options.tableBytes = tableBytes;
    return options;
}

const Variant kVariants[] = {
    {"default", defaultOptions(kSmallTable)},
    {"null window without enhanced cutoff", {kSmallTable, true, false, false}},
    {"plain alpha-beta", {kSmallTable, false, false, false}},
    {"enhanced cutoff", {kSmallTable, true, true, false}},
    {"cost bounds", {kSmallTable, true, false, true}},
    {"one bucket", {32, true, true, true}},
};

// A position with the plain minimax's value of every pick in it.
struct Solved {
    Position position;
    std::array<int, kLetters> pickValue {};
    int value = 0;
};

Solved solvePlainly(const Position& p)
{
    Solved solved {p};
    solved.value = -100000;
    for (int i = 0; i < kLetters; ++i) {
        if (p.freeMask >> i & 1u) {
            solved.pickValue[i]
                = -referenceLeg(p, p.moverLast, i) - referenceValue(afterPick(p, i));
            solved.value = std::max(solved.value, solved.pickValue[i]);
        }
    }
    if (p.freeMask == 0)
        solved.value = 0;
    return solved;
}

TEST(Solver, AgreesWithPlainMinimaxOnRandomSmallPositions)
{
    const int count = testing::checkCount(150, 3000);
    std::mt19937_64 engine(14);
    std::vector<Solved> cases;
    for (int n = 0; n < count; ++n)
        cases.push_back(solvePlainly(testing::randomPosition(engine, 1 + n % 9)));
    for (const Variant& variant : kVariants) {
        // One solver across all boards: a new board must not see the old board's values.
        Solver s(variant.options);
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const Solved& c = cases[n];
            const solver::SolveResult r = s.solve(c.position);
            const std::string what = std::string(variant.name) + " case " + std::to_string(n);
            ASSERT_TRUE(r.proven) << what;
            EXPECT_EQ(r.value, c.value) << what;
            ASSERT_GE(r.move, 0) << what;
            ASSERT_TRUE(c.position.freeMask >> r.move & 1u) << what;
            // The move must reach the value, not merely be free.
            EXPECT_EQ(c.pickValue[r.move], c.value) << what << " move " << r.move;
        }
    }
}

// Larger positions against the plain reading, each technique with one thread and with two;
// the two search together from 10 free letters, where a real search would leave it to one.
TEST(Solver, EveryTechniqueWithOneOrTwoThreadsAgreesWithThePlainReading)
{
    const int count = testing::checkCount(5, 60);
    std::mt19937_64 engine(28);
    for (int n = 0; n < count; ++n) {
        const Position p = testing::randomPosition(engine, 10 + n % 5);
        testing::MemoReference reference;
        const int expected = reference.value(p);
        for (const Variant& variant : kVariants) {
            for (const int threads : {1, 2}) {
                SolverOptions options = variant.options;
                options.threads = threads;
                options.parallelMinFree = 10;
                Solver s(options);
                const solver::SolveResult r = s.solve(p);
                const std::string what = std::string(variant.name) + ", " + std::to_string(threads)
                    + " threads, case " + std::to_string(n);
                ASSERT_TRUE(r.proven) << what;
                EXPECT_EQ(r.value, expected) << what;
                ASSERT_TRUE(p.freeMask >> r.move & 1u) << what;
                EXPECT_EQ(
                    -referenceLeg(p, p.moverLast, r.move) - reference.value(afterPick(p, r.move)),
                    expected)
                    << what << " move " << r.move;
            }
        }
    }
}

// value(p) = -leg(move) - value(p after move): the move keeps the value when the other
// side looks at it, along a whole match played by the solver from 16 free letters.
TEST(Solver, PlayingItsMoveKeepsTheValueSeenFromTheOtherSide)
{
    Solver s({kSmallTable});
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        Position p = testing::nearestPlayPosition(seed, 16);
        solver::SolveResult r = s.solve(p);
        while (p.freeMask != 0) {
            ASSERT_TRUE(r.proven);
            const Position next = afterPick(p, r.move);
            const solver::SolveResult reply = s.solve(next);
            EXPECT_EQ(r.value, -referenceLeg(p, p.moverLast, r.move) - reply.value)
                << "seed " << seed << " free " << std::popcount(p.freeMask);
            p = next;
            r = reply;
        }
    }
}

TEST(Solver, EveryTechniqueFindsTheSameValueOnLargerPositions)
{
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const Position p = testing::nearestPlayPosition(seed, 13);
        Solver plain(kVariants[1].options);
        const int expected = plain.solve(p).value;
        for (const Variant& variant : kVariants) {
            Solver s(variant.options);
            const solver::SolveResult r = s.solve(p);
            EXPECT_TRUE(r.proven);
            EXPECT_EQ(r.value, expected) << variant.name << " seed " << seed;
            EXPECT_EQ(
                -referenceLeg(p, p.moverLast, r.move) - plain.solve(afterPick(p, r.move)).value,
                expected)
                << variant.name << " seed " << seed;
        }
    }
}

// Threads share one table and race on it: the value must not move, and the letter named,
// whichever of the equally good ones a thread got to first, must keep it.
TEST(Solver, SeveralThreadsKeepTheValueOfOne)
{
    Solver one({kSmallTable});
    for (const int threads : {2, 3}) {
        SolverOptions options {kSmallTable};
        options.threads = threads;
        Solver several(options);
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            const Position p = testing::nearestPlayPosition(seed, 17);
            const solver::SolveResult expected = one.solve(p);
            const solver::SolveResult r = several.solve(p);
            const std::string what
                = std::to_string(threads) + " threads, seed " + std::to_string(seed);
            ASSERT_TRUE(r.proven) << what;
            EXPECT_EQ(r.value, expected.value) << what;
            ASSERT_TRUE(p.freeMask >> r.move & 1u) << what;
            EXPECT_EQ(-referenceLeg(p, p.moverLast, r.move) - one.solve(afterPick(p, r.move)).value,
                expected.value)
                << what;
        }
    }
}

// The null-window test against beta on each side of the value and at it: the answer, and the
// fail-soft bound on the right side of both beta and the value; one thread and two together,
// a table kept from test to test, and a table of one bucket.
TEST(Solver, ATestSaysWhetherTheValueReachesBeta)
{
    std::mt19937_64 engine(41);
    for (int n = 0; n < 6; ++n) {
        const Position p = testing::randomPosition(engine, 10 + n % 4);
        testing::MemoReference reference;
        const int value = reference.value(p);
        for (const SolverOptions& base : {defaultOptions(kSmallTable), kVariants[5].options}) {
            for (const int threads : {1, 2}) {
                SolverOptions options = base;
                options.threads = threads;
                options.parallelMinFree = 10;
                Solver s(options);
                for (const int beta : {value - 7, value - 1, value, value + 1, value + 9}) {
                    const solver::TestResult t = s.test(p, beta);
                    const std::string what = "case " + std::to_string(n) + ", "
                        + std::to_string(threads) + " threads, value " + std::to_string(value)
                        + ", beta " + std::to_string(beta);
                    ASSERT_TRUE(t.atLeast.has_value()) << what;
                    EXPECT_EQ(*t.atLeast, value >= beta) << what;
                    if (*t.atLeast) {
                        EXPECT_GE(t.bound, beta) << what;
                        EXPECT_LE(t.bound, value) << what;
                    } else {
                        EXPECT_LT(t.bound, beta) << what;
                        EXPECT_GE(t.bound, value) << what;
                    }
                }
                // What the tests left in the table leaves the value as it is.
                EXPECT_EQ(s.solve(p).value, value) << "case " << n;
            }
        }
    }
    Position over = testing::nearestPlayPosition(1, 8);
    over.freeMask = 0;
    Solver s({kSmallTable});
    EXPECT_EQ(s.test(over, 0).atLeast, true);
    EXPECT_EQ(s.test(over, 1).atLeast, false);
}

TEST(Solver, AStoppedTestAnswersNothing)
{
    Position p;
    p.cells = testing::randomCells(9);
    p.freeMask = kAllLetters & ~1u;
    p.otherLast = 0;
    StopRequest stop;
    stop.request();
    Solver s({kSmallTable});
    EXPECT_FALSE(s.test(p, 0, std::nullopt, &stop).atLeast.has_value());
    EXPECT_FALSE(s.test(p, 0, std::chrono::milliseconds(1)).atLeast.has_value());
}

TEST(Solver, StopsAtItsBudgetWithAnUnprovenFreeLetter)
{
    Position p;
    p.cells = testing::randomCells(7);
    p.freeMask = kAllLetters;
    for (const int threads : {1, 2}) {
        SolverOptions options {kSmallTable};
        options.threads = threads;
        Solver parallel(options);
        const auto start = std::chrono::steady_clock::now();
        const solver::SolveResult r = parallel.solve(p, std::chrono::milliseconds(30));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(r.proven);
        ASSERT_GE(r.move, 0);
    }
    for (const bool nullWindow : {true, false}) {
        Solver s({kSmallTable, nullWindow});
        const auto start = std::chrono::steady_clock::now();
        const solver::SolveResult r = s.solve(p, std::chrono::milliseconds(30));
        const auto spent = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(r.proven);
        EXPECT_LT(spent, std::chrono::seconds(1));
        ASSERT_GE(r.move, 0);
        EXPECT_TRUE(p.freeMask >> r.move & 1u);
        EXPECT_LE(r.lowerBound, r.value);
        EXPECT_LE(r.value, r.upperBound);
    }
}

// The budget counts the time the program runs: a stop of the program noted while the search
// runs (as the stop signal's handler does after `fg`) is added to the search's time.
TEST(Solver, TimeStoppedIsNotSpentFromTheBudget)
{
    Position p;
    p.cells = testing::randomCells(11);
    p.freeMask = kAllLetters;
    Solver s({kSmallTable});
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        noteStoppedTime(std::chrono::nanoseconds(std::chrono::milliseconds(600)).count());
    });
    const auto start = Clock::now();
    const solver::SolveResult r = s.solve(p, std::chrono::milliseconds(300));
    const auto spent = Clock::now() - start;
    stopper.join();
    EXPECT_FALSE(r.proven);
    EXPECT_GT(spent, std::chrono::milliseconds(800));
}

TEST(Solver, AfterASearchOutOfBudgetTheTableHoldsOnlyTrueBounds)
{
    // A search stopped at its first look at the clock leaves behind the nodes it was in the
    // middle of; solving the same position again, in the same table, must still give the
    // value that a fresh solver finds (itself held to the plain minimax above). Fourteen free
    // letters: the stopped search is deep enough for a wrong bound to change the result.
    int stopped = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        for (const SolverOptions& options : {defaultOptions(kSmallTable), SolverOptions {32}}) {
            const Position p = testing::nearestPlayPosition(seed, 14);
            Solver s(options);
            if (s.solve(p, std::chrono::nanoseconds(0)).proven)
                continue;
            ++stopped;
            const solver::SolveResult r = s.solve(p);
            ASSERT_TRUE(r.proven);
            EXPECT_EQ(r.value, Solver({kSmallTable}).solve(p).value) << "seed " << seed;
        }
    }
    EXPECT_GT(stopped, 0) << "no search ran out of its budget";
}

TEST(Solver, TheSamePositionOnAnotherBoardLearnsNothingFromTheFirst)
{
    // The same free letters and last letters on two boards: the table of the first must not
    // answer for the second.
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Position first = testing::nearestPlayPosition(seed, 9);
        Position second = first;
        second.cells = testing::randomCells(seed + 100);
        Solver s({kSmallTable});
        EXPECT_EQ(s.solve(first).value, referenceValue(first));
        const solver::SolveResult r = s.solve(second);
        EXPECT_EQ(r.value, referenceValue(second)) << "seed " << seed;
        EXPECT_EQ(solvePlainly(second).pickValue[r.move], r.value) << "seed " << seed;
    }
}

// Another thread raises the stop flag in the middle of a long search: the search ends at once,
// with a free letter, whatever the number of threads.
TEST(Solver, StopsSoonAfterAnotherThreadAsks)
{
    Position p;
    p.cells = testing::randomCells(9);
    p.freeMask = kAllLetters;
    for (const int threads : {1, 2}) {
        SolverOptions options {kSmallTable};
        options.threads = threads;
        Solver s(options);
        StopRequest stop;
        Clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            asked = Clock::now();
            stop.request();
        });
        // The budget only ends a search that missed its stop.
        const solver::SolveResult r = s.solve(p, std::chrono::seconds(3), &stop);
        const auto ended = Clock::now();
        stopper.join();
        EXPECT_FALSE(r.proven) << threads << " threads";
        // Within 50 ms on an idle machine; the room is for a loaded one.
        EXPECT_LT(ended - asked, std::chrono::milliseconds(200)) << threads << " threads";
        ASSERT_GE(r.move, 0);
        EXPECT_TRUE(p.freeMask >> r.move & 1u);
    }
}

// The search of `p`, asked to stop from outside at the `stopAt`th look at the clock (there is
// one every thousand nodes or so).
solver::SolveResult solveStoppedAt(Solver& s, const Position& p, int stopAt)
{
    StopRequest stop;
    int ticks = 0;
    const auto progress = s.showProgress(
        [&] {
            if (++ticks >= stopAt)
                stop.request();
        },
        std::chrono::nanoseconds(0));
    return s.solve(p, std::nullopt, &stop);
}

// A search stopped anywhere leaves the table holding true bounds only: the proof that
// follows over the same table finds the plain minimax's value, and a letter that keeps it.
TEST(Solver, AStoppedSearchLeavesOnlyTrueBounds)
{
    for (std::uint64_t seed : {4u, 12u}) {
        const Position p = testing::nearestPlayPosition(seed, 13);
        testing::MemoReference reference;
        const int expected = reference.value(p);
        for (const int stopAt : {1, 2, 4, 8, 16, 32}) {
            for (const Variant& variant : kVariants) {
                Solver s(variant.options);
                const solver::SolveResult stopped = solveStoppedAt(s, p, stopAt);
                const solver::SolveResult r = s.solve(p);
                const std::string what = std::string(variant.name) + ", seed "
                    + std::to_string(seed) + ", stopped at tick " + std::to_string(stopAt)
                    + (stopped.proven ? " (after its proof)" : "");
                ASSERT_TRUE(r.proven) << what;
                EXPECT_EQ(r.value, expected) << what;
                EXPECT_EQ(
                    -referenceLeg(p, p.moverLast, r.move) - reference.value(afterPick(p, r.move)),
                    expected)
                    << what;
            }
        }
    }
}

// The same with two threads, from sixteen free letters, where the helper searches beside the
// main thread: every stop is asked early enough to cut the search short, which is checked,
// and what the helper left in the table must not change the proof that follows. The judge
// is a fresh solver, held to the plain minimax above.
TEST(Solver, AStoppedSearchOnTwoThreadsLeavesOnlyTrueBounds)
{
    for (std::uint64_t seed : {4u, 12u}) {
        const Position p = testing::nearestPlayPosition(seed, 16);
        const solver::SolveResult judged = Solver({std::size_t {16} << 20}).solve(p);
        ASSERT_TRUE(judged.proven);
        for (const int stopAt : {1, 3, 9}) {
            SolverOptions options {std::size_t {16} << 20};
            options.threads = 2;
            Solver s(options);
            const solver::SolveResult stopped = solveStoppedAt(s, p, stopAt);
            const std::string what
                = "seed " + std::to_string(seed) + ", stopped at tick " + std::to_string(stopAt);
            ASSERT_FALSE(stopped.proven) << what << ": the stop came after the proof";
            EXPECT_TRUE(p.isFree(stopped.move)) << what;
            EXPECT_LE(stopped.lowerBound, judged.value) << what;
            EXPECT_GE(stopped.upperBound, judged.value) << what;
            const solver::SolveResult r = s.solve(p);
            ASSERT_TRUE(r.proven) << what;
            EXPECT_EQ(r.value, judged.value) << what;
            EXPECT_EQ(
                -p.cost(r.move) - Solver({std::size_t {16} << 20}).solve(p.after(r.move)).value,
                judged.value)
                << what;
        }
    }
}

#ifndef NDEBUG
// One caller at a time: a tick that asks the solver from inside its own search is a fault
// that debug builds stop at once.
TEST(SolverDeathTest, ASecondCallerStopsTheProgram)
{
    const Position p = testing::nearestPlayPosition(1, 14);
    EXPECT_DEATH(
        {
            Solver s({kSmallTable});
            const auto progress
                = s.showProgress([&] { (void)s.knownMove(p); }, std::chrono::nanoseconds(0));
            s.solve(p);
        },
        "due chiamanti");
}
#endif

TEST(Solver, AGenerousBudgetStillProves)
{
    const Position p = testing::nearestPlayPosition(3, 10);
    Solver s({kSmallTable});
    const solver::SolveResult r = s.solve(p, std::chrono::seconds(30));
    EXPECT_TRUE(r.proven);
    EXPECT_EQ(r.value, referenceValue(p));
}

TEST(Solver, RefusesPositionsThatCannotArise)
{
    Position base = testing::nearestPlayPosition(1, 8);
    const int someFree = std::countr_zero(base.freeMask);
    struct Case {
        const char* why;
        std::uint32_t freeMask;
        int moverLast;
        int otherLast;
    };
    const Case cases[] = {
        {"a bit beyond the 26 letters", base.freeMask | 1u << 26, base.moverLast, base.otherLast},
        {"the mover's last letter still free", base.freeMask, someFree, base.otherLast},
        {"the other's last letter still free", base.freeMask, base.moverLast, someFree},
        {"both sides on the same letter", base.freeMask, base.moverLast, base.moverLast},
        {"a letter index out of range", base.freeMask, -1, base.otherLast},
    };
    Solver s({kSmallTable});
    for (const Case& c : cases) {
        Position p = base;
        p.freeMask = c.freeMask;
        p.moverLast = c.moverLast;
        p.otherLast = c.otherLast;
        const solver::SolveResult r = s.solve(p);
        EXPECT_EQ(r.move, -1) << c.why;
        EXPECT_FALSE(r.proven) << c.why;
    }
    Position over = base;
    over.freeMask = 0;
    const solver::SolveResult r = s.solve(over);
    EXPECT_TRUE(r.proven);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.move, -1);
}

TEST(Solver, TheTableStaysWithinItsSize)
{
    EXPECT_LE(Solver({1000}).tableCapacityBytes(), 1000u);
    EXPECT_GT(Solver({1000}).tableCapacityBytes(), 500u);
    EXPECT_LE(Solver().tableCapacityBytes(), std::size_t {1} << 30);
}

// After clear() the solver knows nothing of what it searched: the letters it found are
// forgotten, the same position costs it as many nodes as a new solver, and the same free and
// last letters on another board get that board's value, never the one of the board before.
TEST(Solver, AfterClearItKnowsNothingOfTheSearchesBefore)
{
    testing::MemoReference reference;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const Position first = testing::nearestPlayPosition(seed, 12);
        Position second = first;
        second.cells = testing::randomCells(seed + 200);
        for (const Position& after : {first, second}) {
            const bool sameBoard = after.cells == first.cells;
            Solver solver(defaultOptions(kSmallTable));
            solver.solve(first);
            ASSERT_GE(solver.knownMove(first), 0);
            solver.clear();
            EXPECT_EQ(solver.knownMove(first), -1) << "seed " << seed;
            const auto r = solver.solve(after);
            EXPECT_EQ(r.value, reference.value(after))
                << "seed " << seed << (sameBoard ? ", same board" : ", another board");
            EXPECT_EQ(r.nodes, Solver(defaultOptions(kSmallTable)).solve(after).nodes)
                << "seed " << seed << (sameBoard ? ", same board" : ", another board");
        }
    }
}

// Records read back one after another: the same free letters and last letters on another
// board have another value, so nothing of the board before may be found, whether the table
// is emptied in place or given back.
TEST(Solver, ANewBoardForgetsTheOldOneWhetherTheTableIsKeptOrNot)
{
    for (const bool keep : {false, true}) {
        SolverOptions options = defaultOptions(kSmallTable);
        options.keepTableOnNewBoard = keep;
        Solver reused(options);
        testing::MemoReference reference;
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            const Position first = testing::nearestPlayPosition(seed, 10);
            Position second = first;
            second.cells = testing::randomCells(seed + 100);
            reused.solve(first);
            EXPECT_EQ(reused.solve(second).value, reference.value(second))
                << (keep ? "kept" : "given back") << ", seed " << seed;
        }
    }
}

// Pages written ahead, before the first board, after a stop and over a table in use: the
// values of a cold table, and what the table learnt stays, to the last node of the next search.
TEST(Solver, AWarmedTableGivesTheValuesOfAColdOne)
{
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const Position p = testing::nearestPlayPosition(seed, 15);
        const Position later = testing::nearestPlayPosition(seed, 13);
        Solver cold({kSmallTable});
        const int value = cold.solve(p).value;
        const solver::SolveResult laterCold = cold.solve(later);

        StopRequest stop;
        stop.request();
        Solver stopped({kSmallTable});
        stopped.warmTable(&stop);
        EXPECT_EQ(stopped.solve(p).value, value) << "seed " << seed;

        Solver warm({kSmallTable});
        warm.warmTable();
        const solver::SolveResult r = warm.solve(p);
        ASSERT_TRUE(r.proven);
        EXPECT_EQ(r.value, value) << "seed " << seed;
        warm.warmTable();
        EXPECT_EQ(warm.knownMove(p), r.move) << "seed " << seed;
        const solver::SolveResult laterWarm = warm.solve(later);
        EXPECT_EQ(laterWarm.value, laterCold.value) << "seed " << seed;
        EXPECT_EQ(laterWarm.nodes, laterCold.nodes) << "seed " << seed;
        EXPECT_EQ(-referenceLeg(p, p.moverLast, r.move)
                - Solver({kSmallTable}).solve(afterPick(p, r.move)).value,
            value)
            << "seed " << seed;
    }
}

// The side to move and both last letters, read from the match as the turn loop leaves it.
TEST(PositionFromMatch, FollowsTheTurnLoop)
{
    struct Step {
        char side; // 'p' player, 'c' computer
        char letter;
    };
    struct Case {
        const char* why;
        Side opener;
        std::vector<Step> steps;
        char moverLast; // ' ' for none
        char otherLast;
    };
    const Case cases[] = {
        {"nobody has started", Side::Player, {}, ' ', ' '},
        {"the player opened; the computer picks its start", Side::Player, {{'p', 'A'}}, ' ', 'A'},
        {"both started; the opener moves first in turn 1", Side::Player, {{'p', 'A'}, {'c', 'B'}},
            'A', 'B'},
        {"the computer opened and moves first", Side::Computer, {{'c', 'A'}, {'p', 'B'}}, 'A', 'B'},
        {"second mover of turn 1", Side::Computer, {{'c', 'A'}, {'p', 'B'}, {'c', 'C'}}, 'B', 'C'},
        {"turn 1 complete: the opener again", Side::Computer,
            {{'c', 'A'}, {'p', 'B'}, {'c', 'C'}, {'p', 'D'}}, 'C', 'D'},
    };
    for (const Case& c : cases) {
        std::string letters;
        for (const Step& step : c.steps)
            letters += step.letter;
        const Match match
            = replayLetters(letterCells(testing::randomMatch(5, 8)), 8, c.opener, letters);
        const Position p = match.position;
        auto letter = [](char l) { return l == ' ' ? kNoLetter : l - 'A'; };
        EXPECT_EQ(p.moverLast, letter(c.moverLast)) << c.why;
        EXPECT_EQ(p.otherLast, letter(c.otherLast)) << c.why;
        EXPECT_EQ(std::popcount(p.freeMask), kLetters - static_cast<int>(c.steps.size())) << c.why;
        EXPECT_EQ(p.cells[3], letterCell(match, 3)) << c.why;
    }
}

} // namespace
} // namespace travolinde

namespace travolinde {
namespace {

// The progress callback lives as long as its guard, however the guard's scope is left: a
// search after it calls nothing that may refer to what is gone.
TEST(Solver, ProgressStopsWithItsGuard)
{
    const Position p = testing::nearestPlayPosition(5, 14);
    solver::Solver s({std::size_t {1} << 22});
    int ticks = 0;
    {
        const auto progress = s.showProgress([&] { ++ticks; }, std::chrono::nanoseconds(0));
        s.solve(p);
    }
    const int seen = ticks;
    EXPECT_GT(seen, 0);
    try {
        const auto progress = s.showProgress([&] { ++ticks; }, std::chrono::nanoseconds(0));
        throw std::runtime_error("a search given up");
    } catch (const std::runtime_error&) {
    }
    s.clear();
    s.solve(p);
    EXPECT_EQ(ticks, seen);
}

} // namespace
} // namespace travolinde
