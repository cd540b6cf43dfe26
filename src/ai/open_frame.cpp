// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/open_frame.h"

#include "ai/nearest_letter.h"
#include "ai/openings.h"
#include "engine/distance.h"

#include <algorithm>
#include <vector>

namespace travolinde {

// Finds the opening letter in stages: the densest rectangle, its letter closest to the frame, then
// a search from there outwards. The letter and its anchor travel together, because the anchor
// decides which sides are searched and the letter limits how far inwards each search reaches.
std::optional<FrameStart> nearestFrameLetter(const Match& match, DenseRectangle rectangle)
{
    // The size may count rows past the edge: row 20 with height 15 would end at row 34, but on 25
    // rows it is cut to 24. A height of 0 leaves the list empty and so gives no start.
    const int lastRow = std::min(rectangle.row + rectangle.height, kRows) - 1;
    const int lastCol = std::min(rectangle.col + rectangle.width, kCols) - 1;
    std::vector<Cell> letters;
    for (int r = rectangle.row; r <= lastRow; ++r)
        for (int c = rectangle.col; c <= lastCol; ++c)
            if (isCandidate(match, r, c))
                letters.push_back({r, c});

    double best = 1000.0;
    std::optional<FrameStart> start;
    for (const BorderCell& frame : borderCells())
        for (const Cell& letter : letters) {
            const double d = cellDistance(letter.row, letter.col, frame.row, frame.col);
            if (d < best) {
                best = d;
                start = FrameStart {letter, frame};
            }
        }
    return start;
}

namespace {

enum class FrameSide { top, right, bottom, left };

// The free letter nearest the side's point of the frame, within five cells either way of the
// anchor along the side and strictly between the tentative letter and that side.
std::optional<Cell> searchSide(const Match& match, FrameStart start, FrameSide side)
{
    const Cell letter = start.letter;
    const Cell anchor = start.anchor;
    switch (side) {
    // For a letter at row 4 and an anchor at column 10, this covers rows 0 to 3 and columns 5 to
    // 15. A letter already on row 0 gives an empty range, and the other sides work alike.
    case FrameSide::top:
        return nearestAvailableLetter(
            match, {0, anchor.col}, 0, letter.row - 1, anchor.col - 5, anchor.col + 5, false);
    case FrameSide::right:
        return nearestAvailableLetter(match, {anchor.row, kCols - 1}, anchor.row - 5,
            anchor.row + 5, letter.col + 1, kCols - 1, false);
    case FrameSide::bottom:
        return nearestAvailableLetter(match, {kRows - 1, anchor.col}, letter.row + 1, kRows - 1,
            anchor.col - 5, anchor.col + 5, false);
    case FrameSide::left:
        return nearestAvailableLetter(
            match, {anchor.row, 0}, anchor.row - 5, anchor.row + 5, 0, letter.col - 1, false);
    }
    return std::nullopt;
}

} // namespace

Cell lookTowardsFrame(const Match& match, FrameStart start)
{
    const int bR = start.anchor.row;
    const int bC = start.anchor.col;
    // A corner anchor looks along both sides that meet there; an anchor elsewhere on the frame
    // along its own side only.
    FrameSide sides[2];
    int count = 0;
    // The order of the tests shares out the corners: both top ones are handled here, the bottom
    // right under the right side and the bottom left under the bottom. The final branch is left
    // with column 0 between its corners.
    if (bR == 0) {
        sides[count++] = FrameSide::top;
        if (bC == kCols - 1)
            sides[count++] = FrameSide::right;
        else if (bC == 0)
            sides[count++] = FrameSide::left;
    } else if (bC == kCols - 1) {
        sides[count++] = FrameSide::right;
        if (bR == kRows - 1)
            sides[count++] = FrameSide::bottom;
    } else if (bR == kRows - 1) {
        sides[count++] = FrameSide::bottom;
        if (bC == 0)
            sides[count++] = FrameSide::left;
    } else {
        sides[count++] = FrameSide::left;
    }

    // Each search starts from the original letter, not from an earlier find. At the top left
    // corner a find on the left therefore replaces one at the top, even if that was nearer to its
    // point.
    Cell chosen = start.letter;
    for (int i = 0; i < count; ++i)
        if (const auto found = searchSide(match, start, sides[i]))
            chosen = *found;
    return chosen;
}

char openFrame(const Match& match)
{
    // A start exists only if the board holds a free letter, which this opening relies on.
    const auto start = nearestFrameLetter(match, densestRectangle(match));
    return letterAt(match, lookTowardsFrame(match, *start));
}

} // namespace travolinde
