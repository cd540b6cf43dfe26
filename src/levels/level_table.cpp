#include "levels/level_table.h"

#include <array>

namespace travolinde {

namespace {

constexpr std::array<Level, 7> kLevels = {{
    {1, "ELEMENTARE", "3F", openRandomRule, nearestMoves},
    {2, "FACILE", "1E", openCentreRule, nearestMoves},
    {3, "MEDIO", "0B", openQuadrantRule, centreMoves},
    {4, "ALTO", "0D", openFrameRule, centreMoves},
    {5, "ESPERTO1", "2F", openFrameRule, rectangleMoves},
    {6, "ESPERTO2", "3E", openFrameRule, tourMoves},
    {7, "PROVETTO", "1F", openFrameRule, combinedMoves},
}};

} // namespace

std::span<const Level> levels()
{
    return kLevels;
}

const Level* findLevel(int number)
{
    for (const Level& level : kLevels)
        if (level.number == number)
            return &level;
    return nullptr;
}

std::unique_ptr<Player> makePlayer(const Level& level, Random& random)
{
    return std::make_unique<ComputerPlayer>(level.opening, level.moves(), random);
}

} // namespace travolinde
