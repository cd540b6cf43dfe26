#pragma once

namespace travolinde {

struct Match;

// Level 5: the best group of free letters by the rectangle search, then its letter nearest
// the computer.
char rectangleRule(const Match& match);

} // namespace travolinde
