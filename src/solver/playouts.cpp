// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/playouts.h"

namespace travolinde::solver {

// Plays a position out with each side taking its nearest free letter, found by walking down the
// sorted row of its last letter, and scores the other side's metres less the mover's. greedyMove
// scores each free letter by such a playout.
int greedyValue(const SearchBoard& board, std::uint32_t mask, int mover, int other)
{
    int sides[2] = {mover, other};
    int metres[2] = {0, 0};
    for (int side = 0; mask != 0; side ^= 1) {
        const std::uint8_t* order = board.order[sides[side]].data();
        int k = 0;
        while ((mask >> order[k] & 1u) == 0)
            ++k;
        const int i = order[k];
        metres[side] += board.legs[sides[side]][i];
        sides[side] = i;
        mask &= ~(1u << i);
    }
    return metres[1] - metres[0];
}

int greedyMove(const SearchBoard& board, std::uint32_t mask, int mover, int other)
{
    int best = -kInfinity;
    int bestMove = -1;
    for (int k = 0; k < kLetters; ++k) {
        const int i = board.order[mover][k];
        if ((mask >> i & 1u) == 0)
            continue;
        // The playout is scored for the other side, so its sign flips: leg 5, reply worth 3, gives
        // -8.
        const int value = -board.legs[mover][i] - greedyValue(board, mask & ~(1u << i), other, i);
        if (value > best) {
            best = value;
            bestMove = i;
        }
    }
    return bestMove;
}

} // namespace travolinde::solver
