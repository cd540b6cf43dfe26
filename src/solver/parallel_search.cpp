// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/parallel_search.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace travolinde::solver {

namespace {

// The first proof of the root among the threads; it ends the search for all.
class FirstProof {
public:
    void offer(const RootBounds& bounds, StopRequest& all)
    {
        // A thread that was stopped offers unproven bounds; they must neither count as the proof
        // nor stop the others.
        if (!bounds.proven)
            return;
        const std::lock_guard lock(lock_);
        if (!found_)
            found_ = bounds;
        all.request();
    }
    // Once every thread is joined.
    std::optional<RootBounds> found() const { return found_; }

private:
    std::mutex lock_;
    std::optional<RootBounds> found_;
};

} // namespace

template <bool Parallel>
RootSearch searchTogether(const SearchContext& context, SearchLimits& limits, int helpers,
    std::uint32_t mask, int mover, int other, int guess, std::optional<int> testBeta)
{
    const bool nullWindow = context.options.nullWindow;
    // Captures by value, but the helpers hold this closure itself by reference, so it must outlive
    // them.
    const auto search = [=](Search<Parallel>& thread) {
        return testBeta ? testRoot(thread, mask, mover, other, *testBeta)
                        : mtdf(thread, mask, mover, other, guess, nullWindow);
    };
    FirstProof proof;
    Search<Parallel> main(context, &limits);
    std::vector<Search<Parallel>> others;
    // The helpers' threads keep references to these elements. With the room reserved, emplace_back
    // never moves one that is already running.
    others.reserve(static_cast<std::size_t>(helpers));
    RootSearch found;
    {
        ThreadGroup threads(context.stops.all);
        for (int t = 0; t < helpers; ++t) {
            // A helper gets no limits of its own; it ends with its own result or through the
            // shared stop.
            Search<Parallel>& helper = others.emplace_back(context, nullptr);
            const bool started = threads.start([&helper, &proof, &context, &search] {
                proof.offer(search(helper), context.stops.all);
            });
            if (!started) {
                // No thread runs on this last element, so it can go, and its nodes stay out of the
                // sum.
                others.pop_back();
                break;
            }
        }
        found.main = search(main);
        proof.offer(found.main, context.stops.all);
        // Only after the join may the proof be read without its lock and the helpers' node counts
        // be added up.
        threads.join();
    }
    found.partial = main.partial();
    found.proof = proof.found();
    found.nodes = main.nodes();
    for (const Search<Parallel>& helper : others)
        found.nodes += helper.nodes();
    return found;
}

template RootSearch searchTogether<false>(
    const SearchContext&, SearchLimits&, int, std::uint32_t, int, int, int, std::optional<int>);
template RootSearch searchTogether<true>(
    const SearchContext&, SearchLimits&, int, std::uint32_t, int, int, int, std::optional<int>);

} // namespace travolinde::solver
