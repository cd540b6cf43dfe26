// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/signature.h"

#include "arena/opponents.h"
#include "engine/play_match.h"
#include "levels/level_table.h"
#include "platform/format.h"
#include "platform/seeds.h"

namespace travolinde::arena {

namespace {

// Plays a fixed run of seeded matches for a level, records them as bytes and folds the bytes into
// a 64-bit number. The digest observes each match and collects the letters as they are taken; the
// totals are appended once the match ends. Seed, match index, opener and opponent fix a match, so
// reordering the loops changes the signature even when the levels play alike.
constexpr std::uint64_t kSeed = 20240613;
// Matches per opener and opponent.
constexpr int kMatches = 2;
// Two openers, two opponents and two matches of each make 8, so level 3 takes indices 16 to 23.
constexpr int kMatchesPerLevel = 2 * 2 * kMatches;

// The events of the signature's matches, as bytes.
struct Digest final : MatchObserver {
    std::string bytes;
    void add(std::uint64_t byte) { bytes.push_back(static_cast<char>(byte & 0xff)); }
    void letterTaken(const Match&, Side side, int letter) override
    {
        add(static_cast<std::uint64_t>(side));
        add(static_cast<std::uint64_t>('A' + letter));
    }
};

} // namespace

// Each byte goes through unsigned char: a negative char would otherwise be sign-extended and flip
// the upper bits as well. The product wraps modulo 2^64, and empty input gives back the start
// value.
std::uint64_t fold(std::string_view bytes, std::uint64_t start)
{
    std::uint64_t value = start;
    for (const char byte : bytes)
        value = (value ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    return value;
}

std::string signatureBytes(int level)
{
    Digest digest;
    // A level's matches keep their places in the run of all levels in order, so each level's
    // boards stay the same whatever levels join.
    int index = (level - 1) * kMatchesPerLevel;
    PlayerOptions options {1};
    options.searchNodes = kSignatureSearchNodes;
    for (Side opener : {Side::Player, Side::Computer})
        for (const Opponent opponent : {Opponent {Opponent::Kind::Nearest, 0},
                 Opponent {Opponent::Kind::Level, level % 7 + 1}})
            for (int k = 0; k < kMatches; ++k, ++index) {
                MatchGenerators random(kSeed, index);
                Match match = dealMatch(random.board, level, opener);
                // The level must be in the table, as the lookup's result is dereferenced.
                const auto computer = makePlayer(*findLevel(level), random.computer, options);
                const auto player = makeOpponent(opponent, random.opponent, options);
                playMatch(match, *player, *computer, digest);
                // Four bytes a total, lowest first, whatever the machine's own byte order.
                for (const SidePlay& side : match.sides)
                    for (int shift = 0; shift < 32; shift += 8)
                        digest.add(static_cast<std::uint64_t>(side.total) >> shift);
            }
    return digest.bytes;
}

std::string signatureLines(const std::vector<int>& levels)
{
    std::string text;
    std::uint64_t chained = kSignatureStart;
    for (int level : levels) {
        const std::string bytes = signatureBytes(level);
        text += format(
            "firma livello %d: %016llx\n", level, static_cast<unsigned long long>(fold(bytes)));
        // Carrying the value on equals folding all the bytes joined together, so the order of the
        // levels matters; with one level the total equals that level's number.
        chained = fold(bytes, chained);
    }
    return text + format("firma totale: %016llx\n", static_cast<unsigned long long>(chained));
}

} // namespace travolinde::arena
