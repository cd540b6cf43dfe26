// SPDX-License-Identifier: GPL-3.0-or-later
// The functions the page's worker calls: one game, its state as JSON text. None lets an
// exception out: the worker hears of a failure as a value and tells the page, which says so
// and offers to start again, instead of a worker that dies mid-match.

#include "puzzles/day.h"
#include "puzzles/own_matches.h"
#include "web/web_game.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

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

// A puzzle's own solver: one thread, a small table given back at the end of the call.
solver::SolverOptions puzzleSolver()
{
    solver::SolverOptions options;
    options.tableBytes = std::size_t {16} << 20;
    return options;
}

// The text handed back; valid until the next call.
const char* hand(std::string text)
{
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

// Why the last call failed: 1 memory refused below the table's floor, 2 any other fault.
int failure = 0;

// Runs `call`; a failure is kept for tv_failure and `failed` handed back instead.
template <typename Call, typename Value> auto guarded(Call call, Value failed) -> decltype(call())
{
    failure = 0;
    try {
        return call();
    } catch (const std::bad_alloc&) {
        failure = 1;
    } catch (const std::exception&) {
        failure = 2;
    } catch (...) {
        failure = 2;
    }
    return failed;
}

// A deal made elsewhere, given a letter at a time before tv_start_on: letter `index`'s cell.
LetterCells& givenCells()
{
    static LetterCells cells {};
    return cells;
}

// Text handed in by the worker (letters to resume, a date, a typed code), written with the
// runtime's stringToUTF8 at tv_text() before the call that reads it.
constexpr std::size_t kTextBytes = 64;
char given[kTextBytes] {};

std::string_view givenText()
{
    given[kTextBytes - 1] = '\0';
    return std::string_view(given);
}

OpenerChoice openerChoice(int opener)
{
    return opener == 2 ? OpenerChoice::Computer
        : opener == 3  ? OpenerChoice::Random
                       : OpenerChoice::Player;
}

int verdictOf(Verdict verdict)
{
    return static_cast<int>(verdict);
}

} // namespace

extern "C" {

// Why the last call failed: 0 it did not, 1 memory refused, 2 another fault.
int tv_failure()
{
    return failure;
}

// Where the worker writes a text for the next call, and how many bytes it may take with its
// terminating zero.
char* tv_text()
{
    return given;
}

int tv_text_bytes()
{
    return static_cast<int>(kTextBytes);
}

// A new match dealt from a seed given as its two halves, for a page that works out the seed
// itself; the state carries no code. `two`: two people on one screen.
const char* tv_start(int level, int opener, std::uint32_t seedHigh, std::uint32_t seedLow, int two)
{
    const std::uint64_t seed = std::uint64_t {seedHigh} << 32 | seedLow;
    return guarded(
        [&] {
            game().start(level, openerChoice(opener), seed, two != 0);
            return hand(game().stateJson());
        },
        "");
}

// A new match on the board of a deal's code.
const char* tv_start_code(int level, int opener, std::uint32_t code, int two)
{
    return guarded(
        [&] {
            game().startCode(level, openerChoice(opener), code, two != 0);
            return hand(game().stateJson());
        },
        "");
}

void tv_cell(int index, int row, int col)
{
    if (index >= 0 && index < kLetters)
        givenCells()[static_cast<std::size_t>(index)] = Cell {row, col};
}

// A match between two people through the server, on the cells given by tv_cell, opened by
// the player's side (1) or the other (2); "" when the cells are not a deal or on a failure.
const char* tv_start_on(int opener)
{
    return guarded(
        [&] {
            if (!game().startOn(givenCells(), opener == 2 ? Side::Computer : Side::Player))
                return static_cast<const char*>("");
            return hand(game().stateJson());
        },
        "");
}

// The match under way brought back from the letters at tv_text(): a verdict (0 every
// letter played; 6 they do not replay, and the match is as it was), -1 a failure.
int tv_resume()
{
    return guarded([] { return verdictOf(game().resume(givenText())); }, -1);
}

// The person's letter, a character code: a verdict (0 taken, 1 not a letter, 2 already used,
// 3 not the person's turn, 4 the match is over, 5 no match), -1 a failure.
int tv_person(int typed)
{
    if (typed <= 0 || typed > 127)
        return verdictOf(Verdict::NotALetter);
    return guarded([&] { return verdictOf(game().personLetter(static_cast<char>(typed))); }, -1);
}

// A letter the server sent, for a match through the server: a verdict as tv_person's.
int tv_server(int letter)
{
    if (letter <= 0 || letter > 127)
        return verdictOf(Verdict::NotALetter);
    return guarded([&] { return verdictOf(game().serverLetter(static_cast<char>(letter))); }, -1);
}

// A verdict's name (see verdictName); "" for a number that is none.
const char* tv_verdict_name(int verdict)
{
    if (verdict < 0 || verdict > static_cast<int>(Verdict::NoReplay))
        return "";
    return verdictName(static_cast<Verdict>(verdict));
}

// The computer's letter, taken; 0 when it is not the computer's turn, -1 a failure.
int tv_computer()
{
    return guarded(
        [] {
            const char letter = game().computerLetter();
            return letter == ' ' ? 0 : static_cast<int>(letter);
        },
        -1);
}

// One slice of thinking on the person's time; 1 while there is more worth doing, -1 a
// failure.
int tv_think(int milliseconds)
{
    return guarded(
        [&] { return game().thinkAhead(std::chrono::milliseconds(milliseconds)) ? 1 : 0; }, -1);
}

const char* tv_state()
{
    return guarded([] { return hand(game().stateJson()); }, "");
}

// The code of the board of the day for the date YYYY-MM-DD at tv_text(), or of the code
// typed there (base 36); -1 for no code. A double: a code may not fit an int.
double tv_day_code()
{
    const std::optional<DealCode> code = dayCode(givenText());
    return code ? static_cast<double>(*code) : -1.0;
}

double tv_parse_code()
{
    const std::optional<DealCode> code = parseCode(givenText());
    return code ? static_cast<double>(*code) : -1.0;
}

// A code as a person reads it.
const char* tv_code_text(std::uint32_t code)
{
    return guarded([&] { return hand(codeText(code)); }, "");
}

// The match's record as one line of JSON, without its line end.
const char* tv_record()
{
    return guarded(
        [] {
            std::string line = recordLine(game().record());
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            return hand(std::move(line));
        },
        "");
}

// The person's letters weighed against perfect play, each position given `milliseconds`,
// the two before the start letters `startMilliseconds`.
const char* tv_analyse(int milliseconds, int startMilliseconds)
{
    WeighingLimits limits;
    limits.budget = std::chrono::milliseconds(milliseconds);
    limits.startBudget = std::chrono::milliseconds(startMilliseconds);
    return guarded([&] { return hand(analysisJson(game().analyse(kTableBytes, limits))); }, "");
}

// The puzzle of the day of a calendar date, as one line of travolinde-solve --puzzles; "" for
// a date that is none (or, never met so far, a day without a puzzle) and on a failure.
// Exported by its own mark, beside the list the build gives the linker.
EMSCRIPTEN_KEEPALIVE const char* tv_puzzle_day(int year, int month, int day)
{
    return guarded(
        [&] {
            const puzzles::Date date {year, month, day};
            if (!puzzles::parseDate(puzzles::dateText(date)))
                return static_cast<const char*>("");
            solver::Solver solver(puzzleSolver());
            const auto puzzle = puzzles::puzzleOfTheDay(date, solver);
            return puzzle ? hand(puzzles::puzzleJson(*puzzle)) : static_cast<const char*>("");
        },
        "");
}

// After a match: up to `count` puzzles from the person's letters that cost the most, as a
// JSON array of puzzle lines, by the analysis with `milliseconds` a position (the start
// letters none).
EMSCRIPTEN_KEEPALIVE const char* tv_own_puzzles(int count, int milliseconds)
{
    return guarded(
        [&] {
            WeighingLimits limits;
            limits.budget = std::chrono::milliseconds(milliseconds);
            limits.startBudget = std::chrono::milliseconds(1);
            const MatchAnalysis analysis = game().analyse(kTableBytes, limits);
            solver::Solver solver(puzzleSolver());
            std::string json = "[";
            for (const auto& puzzle :
                puzzles::ownMatchPuzzles(game().record(), analysis, Side::Player, count, solver)) {
                if (json.size() > 1)
                    json += ',';
                json += puzzles::puzzleJson(puzzle);
            }
            return hand(json + "]");
        },
        "");
}

} // extern "C"
