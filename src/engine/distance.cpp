// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/distance.h"

namespace travolinde {

int legMetres(int r1, int c1, int r2, int c2)
{
    const int squared = squaredDistance(r1, c1, r2, c2);
    int metres = static_cast<int>(std::sqrt(static_cast<double>(squared)));
    // Guard the root's last bit so the truncation is exact for every whole square.
    while (metres * metres > squared)
        --metres;
    while ((metres + 1) * (metres + 1) <= squared)
        ++metres;
    return metres;
}

} // namespace travolinde
