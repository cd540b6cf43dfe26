// SPDX-License-Identifier: GPL-3.0-or-later
// The thread group when the system runs out of memory while it starts a thread.

#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The allocations still to succeed before one fails; negative while none is to fail.
std::atomic<int> allocationsBeforeFailure {-1};

} // namespace

// The sanitizers bring their own allocator, which a test cannot replace.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size)
{
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
#endif

namespace travolinde {
namespace {

// Each allocation that starting a thread makes fails in turn, with no thread in the group yet
// and with one: a start either runs its body or says it did not, and the program never ends
// on a started thread that had nowhere to go.
TEST(ThreadGroup, AStartThatRunsOutOfMemoryRunsNothingAndSaysSo)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
#endif
    for (const int before : {0, 1}) {
        for (int failing = 0; failing < 8; ++failing) {
            StopRequest stop;
            std::atomic<int> ran {0};
            {
                ThreadGroup group(stop);
                for (int t = 0; t < before; ++t)
                    ASSERT_TRUE(group.start([&ran] { ++ran; }));
                allocationsBeforeFailure = failing;
                const bool started = group.start([&ran] { ++ran; });
                allocationsBeforeFailure = -1;
                group.join();
                EXPECT_EQ(ran, before + (started ? 1 : 0))
                    << before << " threads before, allocation " << failing << " failing";
            }
        }
    }
}

} // namespace
} // namespace travolinde
