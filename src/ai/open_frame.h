// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ai/densest_rectangle.h"
#include "engine/match.h"

#include <optional>

namespace travolinde {

// The frame opening's first letter before the look towards the frame: a free letter of the
// densest rectangle and the cell of the frame it is nearest to.
struct FrameStart {
    Cell letter;
    Cell anchor;
};

// The free letter of the rectangle nearest the frame: frame cells in `borderCells()` order,
// each against the rectangle's cells in scan order, the first strictly nearer pair kept.
// Nothing when the rectangle holds no free letter.
std::optional<FrameStart> nearestFrameLetter(const Match& match, DenseRectangle rectangle);

// From the tentative letter, one or two searches on the anchor's side of the board, each for
// the free letter nearest its point of the frame, between the letter and the frame. The cell
// found by the last search that found one, else the tentative letter itself.
Cell lookTowardsFrame(const Match& match, FrameStart start);

} // namespace travolinde
