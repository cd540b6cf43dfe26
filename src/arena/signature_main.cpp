// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour signature of every level, as `travolinde-arena --signature` prints it, for the
// web build under Node: the same lines prove that the page's computer plays as the terminal's.

#include "arena/signature.h"
#include "levels/level_table.h"

#include <cstdio>
#include <vector>

int main()
{
    std::vector<int> numbers;
    for (const travolinde::Level& level : travolinde::levels())
        numbers.push_back(level.number);
    const std::string lines = travolinde::arena::signatureLines(numbers);
    return std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size()
            && std::fflush(stdout) == 0
        ? 0
        : 1;
}
