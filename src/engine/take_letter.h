#pragma once

#include "board/match.h"

namespace travolinde {

// Records a letter for a side: it is used, it goes into the side's path at index `turn`,
// a turn's letter adds its leg's whole metres, and the side stands on its cell.
void takeLetter(Match& match, Side side, char letter);

} // namespace travolinde
