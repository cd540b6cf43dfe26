// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace travolinde {

struct Match;
struct Random;

// The computer's start letter, one rule per level; each hands back a free letter.

// Level 1: a random free letter.
char openRandom(const Match& match, Random& random);

// Level 2: the free letter nearest the centre of all 26 letter cells.
char openCentre(const Match& match);

// Level 3: the free letter nearest the outer corner of the fullest quarter.
char openQuadrant(const Match& match);

// Levels 4 to 7: the densest rectangle, its letter nearest the frame, and a look towards
// the frame.
char openFrame(const Match& match);

} // namespace travolinde
