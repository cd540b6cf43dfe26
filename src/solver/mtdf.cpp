// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/mtdf.h"

namespace travolinde::solver {

template <bool Parallel>
RootBounds mtdf(
    Search<Parallel>& search, std::uint32_t mask, int mover, int other, int guess, bool nullWindow)
{
    RootBounds bounds;
    bounds.guess = guess;
    if (!nullWindow) {
        const std::optional<RootResult> root
            = search.root(mask, mover, other, -kInfinity, kInfinity);
        if (!root)
            return bounds;
        // The full window gives the exact value, so both bounds meet at once and the loop below
        // does not run.
        bounds.lower = bounds.upper = root->value;
        bounds.move = root->move;
    }
    while (bounds.lower < bounds.upper) {
        // The test must be able to move a bound. With lower = guess = 4, beta 4 would only confirm
        // what is known; beta 5 either sets upper to 4 and ends, or raises lower.
        const int beta = bounds.guess == bounds.lower ? bounds.guess + 1 : bounds.guess;
        const std::optional<RootResult> root = search.root(mask, mover, other, beta - 1, beta);
        if (!root)
            return bounds;
        if (root->value < beta) {
            // The move stays as it was: a value below beta only caps the root and vouches for no
            // letter.
            bounds.upper = root->value;
        } else {
            bounds.lower = root->value;
            bounds.move = root->move;
        }
        bounds.guess = root->value;
    }
    bounds.proven = true;
    return bounds;
}

template <bool Parallel>
RootBounds testRoot(Search<Parallel>& search, std::uint32_t mask, int mover, int other, int beta)
{
    RootBounds bounds;
    bounds.guess = beta;
    const std::optional<RootResult> root = search.root(mask, mover, other, beta - 1, beta);
    if (!root)
        return bounds;
    if (root->value >= beta) {
        bounds.lower = root->value;
        bounds.move = root->move;
    } else {
        bounds.upper = root->value;
    }
    bounds.guess = root->value;
    // Proven means here that the test ran to its end, not that the bounds met; one of them is
    // usually still infinite.
    bounds.proven = true;
    return bounds;
}

// The templates are defined in this source file, so both kinds of search are instantiated here for
// other sources to link.
template RootBounds mtdf(Search<false>&, std::uint32_t, int, int, int, bool);
template RootBounds mtdf(Search<true>&, std::uint32_t, int, int, int, bool);
template RootBounds testRoot(Search<false>&, std::uint32_t, int, int, int);
template RootBounds testRoot(Search<true>&, std::uint32_t, int, int, int);

} // namespace travolinde::solver
