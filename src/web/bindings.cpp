// The functions the page's worker calls: one game, its state as JSON text.

#include "web/web_game.h"

#include <chrono>
#include <cstdint>
#include <string>

using namespace travolinde;

namespace {

// MAESTRO's table and the analysis' table: a phone's share, halved by the table itself when
// the browser refuses the memory.
constexpr std::size_t kTableBytes = std::size_t {32} << 20;

WebGame& game()
{
    static WebGame instance(kTableBytes);
    return instance;
}

// The text handed back; valid until the next call.
const char* hand(std::string text)
{
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

} // namespace

extern "C" {

// A new match; `seedHigh` and `seedLow` are the seed's two halves.
const char* tv_start(int level, int opener, std::uint32_t seedHigh, std::uint32_t seedLow)
{
    const std::uint64_t seed = std::uint64_t {seedHigh} << 32 | seedLow;
    game().start(level,
        opener == 2       ? OpenerChoice::Computer
            : opener == 3 ? OpenerChoice::Random
                          : OpenerChoice::Player,
        seed);
    return hand(game().stateJson());
}

// The person's letter: 0 taken, 1 not a letter, 2 already used, 3 not the person's turn.
int tv_person(int typed)
{
    if (typed <= 0 || typed > 127)
        return static_cast<int>(LetterRefusal::NotALetter);
    return static_cast<int>(game().personLetter(static_cast<char>(typed)));
}

// The computer's letter, taken; 0 when it is not the computer's turn.
int tv_computer()
{
    const char letter = game().computerLetter();
    return letter == ' ' ? 0 : letter;
}

// One slice of thinking on the person's time; 1 while there is more worth doing.
int tv_think(int milliseconds)
{
    return game().thinkAhead(std::chrono::milliseconds(milliseconds)) ? 1 : 0;
}

const char* tv_state()
{
    return hand(game().stateJson());
}

// The match's record as one line of JSON, without its line end.
const char* tv_record()
{
    std::string line = recordLine(game().record());
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return hand(std::move(line));
}

// The person's letters weighed against perfect play, each position given `milliseconds`,
// the two before the start letters `startMilliseconds`.
const char* tv_analyse(int milliseconds, int startMilliseconds)
{
    WeighingLimits limits;
    limits.budget = std::chrono::milliseconds(milliseconds);
    limits.startBudget = std::chrono::milliseconds(startMilliseconds);
    return hand(analysisJson(game().analyse(kTableBytes, limits)));
}

} // extern "C"
