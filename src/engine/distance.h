// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace travolinde {

// Straight-line distance between two cells in metres, fraction kept. The differences are
// squared and added as whole numbers before the root.
inline double cellDistance(int r1, int c1, int r2, int c2)
{
    const int dr = r1 - r2;
    const int dc = c1 - c2;
    return std::sqrt(static_cast<double>(dr * dr + dc * dc));
}

// Squared distance, for comparisons that need no root.
inline int squaredDistance(int r1, int c1, int r2, int c2)
{
    const int dr = r1 - r2;
    const int dc = c1 - c2;
    return dr * dr + dc * dc;
}

// What one leg adds to a total: the whole metres of the distance, the largest whole number
// whose square does not exceed the squared distance.
int legMetres(int r1, int c1, int r2, int c2);

} // namespace travolinde
