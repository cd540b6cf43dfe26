#include "ai/nearest_rule.h"

#include "ai/nearest_letter.h"

namespace travolinde {

char nearestRule(const Match& match)
{
    return letterAt(
        match, *nearestAvailableLetter(match, {match.computer().row, match.computer().col}));
}

} // namespace travolinde
