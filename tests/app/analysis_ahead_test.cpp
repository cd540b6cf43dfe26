// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis weighed on the person's time: what the worker proves while the person chooses
// ends in the same figures as a weighing done all at the end, with every letter from turn 1 on
// rated.

#include "app/analysis_ahead.h"
#include "app/analysis_screen.h"
#include "app/program.h"
#include "engine/match_record.h"
#include "engine/player.h"
#include "engine/rules.h"
#include "platform/console.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>

namespace travolinde {
namespace {

// Each side takes the free letter nearest its own last one (the first free letter to start).
char nearestLetter(const Match& match)
{
    const NextMove next = nextMove(match);
    const SidePlay& own = match.side(next.side);
    int best = -1;
    int bestSquare = 0;
    for (int i = 0; i < kLetters; ++i) {
        if (!match.isFree(i))
            continue;
        const int dr = letterCell(match, i).row - own.row;
        const int dc = letterCell(match, i).col - own.col;
        if (best < 0 || (!next.opening && dr * dr + dc * dc < bestSquare)) {
            best = i;
            bestSquare = dr * dr + dc * dc;
        }
    }
    return upperLetter(best);
}

TEST(AnalysisAhead, WeighingOnThePersonsTimeEndsInTheSameFiguresAsAllAtTheEnd)
{
    Match match = testing::randomMatch(17, 1, Side::Player);
    // Proofs at the end within a bound, to keep the test short: the judge gets the same.
    const auto budget = std::chrono::milliseconds(300);
    AnalysisAhead ahead(budget);
    int asked = 0;
    while (!nextMove(match).ended) {
        if (nextMove(match).side == Side::Player) {
            // The person thinks a little over some letters and answers at once over others.
            ahead.personAsked(match);
            if (++asked % 3 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ahead.personAnswered();
        }
        playLetter(match, letterIndex(nearestLetter(match)));
    }
    int progressed = 0;
    const MatchAnalysis weighed = ahead.finish(match, [&](int done, int positions) {
        EXPECT_EQ(positions, 27);
        EXPECT_EQ(done, ++progressed);
    });

    // The same weighing at the end only, in a table of its own: what both proved agrees. Which
    // of them proves more depends on the machine's load (and a sanitizer's); the last picks are
    // quick for both.
    solver::Solver fresh;
    const MatchAnalysis plain = analyseMatch(recordOf(match, false), fresh, budget);
    ASSERT_EQ(weighed.moves.size(), 26u);
    EXPECT_EQ(progressed, 27 - weighed.firstProven);
    const int from = std::max(weighed.firstProven, plain.firstProven);
    ASSERT_GE(weighed.firstProven, 0);
    ASSERT_GE(plain.firstProven, 0);
    EXPECT_LE(from, 22);
    for (std::size_t k = static_cast<std::size_t>(from); k < 26; ++k) {
        EXPECT_TRUE(weighed.moves[k].proven) << "pick " << k;
        EXPECT_EQ(weighed.moves[k].loss, plain.moves[k].loss) << "pick " << k;
        EXPECT_EQ(weighed.moves[k].best == weighed.moves[k].letter, plain.moves[k].loss == 0)
            << "pick " << k;
    }
}

// The start letters' positions get the game's short budget; every position from turn 1 on is
// rated however long its proof takes, unless the weighing was given a bound of its own.
TEST(AnalysisAhead, OnlyTheStartLettersGetTheShortBudget)
{
    using std::chrono::hours;
    using std::chrono::milliseconds;
    const AnalysisAhead game;
    const AnalysisAhead bounded(milliseconds(300));
    for (int pick = 0; pick < kLetters; ++pick) {
        SCOPED_TRACE(pick);
        if (pick < 2) {
            EXPECT_EQ(positionBudget(pick, game.finishLimits()), kGameAnalysisBudget);
        } else {
            EXPECT_GE(positionBudget(pick, game.finishLimits()), hours(1));
        }
        EXPECT_EQ(positionBudget(pick, bounded.finishLimits()), milliseconds(300));
        // Without a start budget, as the arena weighs records, every position gets the same.
        WeighingLimits even;
        even.budget = milliseconds(250);
        EXPECT_EQ(positionBudget(pick, even), milliseconds(250));
    }
}

// While the computer chooses its letter the worker is at rest, leaving the machine to it: the
// process spends no processor time while the computer waits half a second. The person
// answers at once, as on a pipe, then leaves the match at the next question.
TEST(AnalysisAhead, TheWorkerRestsWhileTheComputerChooses)
{
#ifdef _WIN32
    GTEST_SKIP() << "std::clock measures the wall's time there, not the processor's";
#endif
    struct WaitingComputer final : Player {
        double cpuSeconds = -1.0;
        Answer choose(const Match& match, Side, bool, MatchObserver&) override
        {
            const std::clock_t before = std::clock();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            cpuSeconds = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
            for (int i = 0; i < kLetters; ++i)
                if (match.isFree(i))
                    return Answer::take(i);
            return {};
        }
    };
    Match match = testing::randomMatch(17, 1, Side::Player);
    std::istringstream in("A\n0\n");
    std::ostringstream out;
    Console console {&in, &out, false, false};
    SessionOptions session;
    session.analysis = true;
    WaitingComputer computer;
    EXPECT_EQ(runMatch(match, console, computer, session), MatchEnd::Menu) << out.str();
    ASSERT_GE(computer.cpuSeconds, 0.0) << "the computer was never asked";
    EXPECT_LT(computer.cpuSeconds, 0.1);
}

} // namespace
} // namespace travolinde
