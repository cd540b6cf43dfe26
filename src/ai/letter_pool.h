#pragma once

namespace travolinde {

struct Match;

// Level 7's pool: the letters the planner still counts on, in `letterPool` positions 0 to
// `poolSize` - 1. It starts as A..Z at every new match and lives for the whole match; its
// order decides which of two equally short look-ahead paths wins, so it is never sorted.

// Drops every used letter from the live pool, taking the letters in alphabetical order and
// filling each gap with the last live entry.
void compactPool(Match& match);

} // namespace travolinde
