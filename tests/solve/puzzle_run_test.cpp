// SPDX-License-Identifier: GPL-3.0-or-later
// travolinde-solve --puzzles on several threads: the same lines in the same order as one
// thread finds them, however the workers' boards interleave; a refused line stops the run.

#include "solve/puzzle_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travolinde::solve {
namespace {

std::vector<std::string> linesOf(int threads, int count, int refuseAfter = -1)
{
    PuzzleRunOptions options;
    options.seed = 2;
    options.count = count;
    options.threads = threads;
    options.tableMiB = 16;
    // Small positions: the threads' interplay is the point, not the proofs.
    options.rules.mostFree = 13;
    std::vector<std::string> lines;
    const bool finished = writePuzzles(options, [&](const std::string& line) {
        if (static_cast<int>(lines.size()) == refuseAfter)
            return false;
        lines.push_back(line);
        return true;
    });
    EXPECT_EQ(finished, refuseAfter < 0);
    return lines;
}

TEST(PuzzleRun, TwoThreadsWriteWhatOneWrites)
{
    const auto one = linesOf(1, 5);
    ASSERT_EQ(one.size(), 5u);
    EXPECT_EQ(linesOf(2, 5), one);
    for (const std::string& line : one) {
        EXPECT_EQ(line.rfind("{\"format\":1,\"kind\":\"puzzle\",", 0), 0u) << line;
        EXPECT_EQ(line.back(), '\n');
    }
}

TEST(PuzzleRun, ARefusedLineStopsTheRun)
{
    EXPECT_EQ(linesOf(2, 5, 2).size(), 2u);
}

} // namespace
} // namespace travolinde::solve
