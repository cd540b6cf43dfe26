// SPDX-License-Identifier: GPL-3.0-or-later
// The background worker: a job on a thread of its own, stopped and joined on demand.

#include "platform/background_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace travolinde {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A job that works until it is told to stop, as a search does, and says when it has ended.
BackgroundWorker::Job untilStopped(std::atomic<bool>& started, std::atomic<bool>& ended)
{
    return [&started, &ended](const StopRequest& stop) {
        started = true;
        while (!stop.requested())
            std::this_thread::sleep_for(1ms);
        ended = true;
    };
}

void waitUntil(const std::atomic<bool>& flag)
{
    const auto deadline = Clock::now() + 10s;
    while (!flag.load() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
}

TEST(BackgroundWorker, StopEndsTheJobAndWaitsForIt)
{
    std::atomic<bool> started {false}, ended {false};
    BackgroundWorker worker;
    ASSERT_TRUE(worker.start(untilStopped(started, ended)));
    waitUntil(started);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ended) << "the job did not wait for its stop";
    // A stop that never reached the job would leave stop() waiting for good, and the test's
    // time limit says so; how fast it comes back on a loaded machine is no fault of the code.
    worker.stop();
    EXPECT_TRUE(ended) << "stop() came back before the job ended";
    worker.stop(); // nothing left to stop
}

// A new job, or the worker's end, first stops the job under way; the new job starts with its
// stop flag down again.
TEST(BackgroundWorker, ANewJobOrTheEndStopsTheJobUnderWay)
{
    std::atomic<bool> firstStarted {false}, firstEnded {false};
    std::atomic<bool> secondStarted {false}, secondEnded {false};
    {
        BackgroundWorker worker;
        ASSERT_TRUE(worker.start(untilStopped(firstStarted, firstEnded)));
        waitUntil(firstStarted);
        ASSERT_TRUE(worker.start(untilStopped(secondStarted, secondEnded)));
        EXPECT_TRUE(firstEnded);
        waitUntil(secondStarted);
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(secondEnded) << "the second job found its stop flag raised";
    }
    EXPECT_TRUE(secondEnded) << "the worker ended with its job still running";
}

// What a job or a thread of a group throws reaches its owner after the join, never the
// system's end of the program; the group's other threads are told to stop.
TEST(Threads, AnExceptionOnAThreadReachesItsOwner)
{
    BackgroundWorker worker;
    ASSERT_TRUE(worker.start([](const StopRequest&) { throw std::runtime_error("job"); }));
    EXPECT_THROW(worker.stop(), std::runtime_error);
    worker.stop(); // handed on once

    StopRequest stop;
    std::atomic<bool> otherEnded {false};
    ThreadGroup group(stop);
    ASSERT_TRUE(group.start([&] {
        while (!stop.requested())
            std::this_thread::sleep_for(1ms);
        otherEnded = true;
    }));
    ASSERT_TRUE(group.start([] { throw std::runtime_error("thread"); }));
    EXPECT_THROW(group.join(), std::runtime_error);
    EXPECT_TRUE(otherEnded);
}

} // namespace
} // namespace travolinde
