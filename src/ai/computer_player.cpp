#include "ai/computer_player.h"

#include "ai/centre_rule.h"
#include "ai/combined_rule.h"
#include "ai/nearest_rule.h"
#include "ai/openings.h"
#include "ai/rectangle_rule.h"
#include "ai/tour_rule.h"
#include "board/match.h"

namespace travolinde {

void chooseOpening(Match& match, Console&, Random& random)
{
    switch (match.level) {
    case 1:
        match.computerLetter = openRandom(match, random);
        break;
    case 2:
        match.computerLetter = openCentre(match);
        break;
    case 3:
        match.computerLetter = openQuadrant(match);
        break;
    default:
        match.computerLetter = openFrame(match);
        break;
    }
}

void chooseMove(Match& match, Console& console, Random& random)
{
    switch (match.level) {
    case 3:
    case 4:
        match.computerLetter = centreRule(match);
        break;
    case 5:
        match.computerLetter = rectangleRule(match);
        break;
    case 6:
        match.computerLetter = tourRule(match);
        break;
    case 7:
        match.computerLetter = combinedRule(match, console, random);
        break;
    default:
        match.computerLetter = nearestRule(match);
        break;
    }
}

} // namespace travolinde
