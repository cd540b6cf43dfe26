// SPDX-License-Identifier: GPL-3.0-or-later
#include "levels/level_table.h"

#include "levels/maestro_player.h"
#include "platform/messages.h"

#include <algorithm>
#include <array>

namespace travolinde {

namespace {

// Keeps the computer's levels in one constant table and hands out views of it or pointers into it,
// valid for the whole run. A caller picks a row, then makePlayer runs that row's maker: the rule
// levels pass on the Random and ignore the options, while maestro does the reverse.
std::unique_ptr<Player> maestro(Random&, const PlayerOptions& options)
{
    MaestroSettings settings;
    // Zero keeps the default, the hardware's thread count held between 1 and 4.
    if (options.searchThreads > 0)
        settings.solver.threads = options.searchThreads;
    // Copied even when zero, which searchBudget reads as a search timed by the clock.
    settings.solver.nodeBudget = options.searchNodes;
    if (options.tableBytes != 0)
        settings.solver.tableBytes = options.tableBytes;
    settings.ponder = options.ponder;
    settings.stop = options.stop;
    return std::make_unique<MaestroPlayer>(settings);
}

// The names are shown in the chosen language.
constexpr std::array<Level, 8> kLevels = {{
    {1, N_("ELEMENTARE"), "3F", ruleLevel<openRandomRule, nearestMoves>},
    {2, N_("FACILE"), "1E", ruleLevel<openCentreRule, nearestMoves>},
    {3, N_("MEDIO"), "0B", ruleLevel<openQuadrantRule, centreMoves>},
    {4, N_("ALTO"), "0D", ruleLevel<openFrameRule, centreMoves>},
    {5, N_("ESPERTO1"), "2F", ruleLevel<openFrameRule, rectangleMoves>},
    {6, N_("ESPERTO2"), "3E", ruleLevel<openFrameRule, tourMoves>},
    {7, N_("PROVETTO"), "1F", ruleLevel<openFrameRule, combinedMoves>},
    {8, N_("MAESTRO"), "4F", maestro},
}};

} // namespace

std::span<const Level> levels()
{
    return kLevels;
}

std::span<const Level> levelsUpTo(int top)
{
    // Clamped because first() must not ask for more rows than there are: 12 gives 8, -1 gives an
    // empty span.
    const auto count
        = static_cast<std::size_t>(std::clamp(top, 0, static_cast<int>(kLevels.size())));
    return std::span<const Level>(kLevels).first(count);
}

const Level* findLevel(int number)
{
    for (const Level& level : kLevels)
        if (level.number == number)
            return &level;
    return nullptr;
}

std::unique_ptr<Player> makePlayer(const Level& level, Random& random, const PlayerOptions& options)
{
    return level.makePlayer(random, options);
}

} // namespace travolinde
