// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/web_game.h"

#include "levels/level_table.h"
#include "levels/maestro_player.h"
#include "solver/solver.h"

#include <cctype>

namespace travolinde {

namespace {

// Nobody watches the computer's search: the page shows its own waiting message.
MatchObserver& nobody()
{
    static MatchObserver observer;
    return observer;
}

} // namespace

WebGame::WebGame(std::size_t maestroTableBytes)
    : maestroTableBytes_(maestroTableBytes)
{
}

WebGame::~WebGame() = default;

void WebGame::start(int level, OpenerChoice opener, std::uint64_t seed, bool twoPeople)
{
    begin({level, opener, seed, std::nullopt, twoPeople});
}

void WebGame::startCode(int level, OpenerChoice opener, DealCode code, bool twoPeople)
{
    begin({level, opener, codeSeed(code), code, twoPeople});
}

void WebGame::begin(const Start& start)
{
    const Level* chosen = findLevel(start.level);
    if (!chosen)
        chosen = findLevel(1);
    computer_.reset();
    maestro_ = nullptr;
    random_ = SeededRandom(start.seed);
    // The terminal's order of draws: who starts, the board, then the computer's own.
    Side first = start.opener == OpenerChoice::Computer ? Side::Computer : Side::Player;
    if (start.opener == OpenerChoice::Random)
        first = random_.below(2) == 1 ? Side::Player : Side::Computer;
    const Match match = dealMatch(random_, chosen->number, first);
    started_ = start;
    if (start.twoPeople) {
        driver_ = MatchDriver(match, {Seat::Person, Seat::Person}, start.code);
        return;
    }
    driver_ = MatchDriver(match, {Seat::Person, Seat::Computer}, start.code);
    // One thread, a table for a phone: the rest as the level table makes it.
    PlayerOptions options;
    options.searchThreads = 1;
    options.searchNodes = maestroNodes_;
    options.tableBytes = maestroTableBytes_;
    computer_ = makePlayer(*chosen, random_, options);
    if (chosen->number == kMaestroLevel)
        maestro_ = dynamic_cast<MaestroPlayer*>(computer_.get());
}

bool WebGame::startOn(const LetterCells& cells, Side opener)
{
    computer_.reset();
    maestro_ = nullptr;
    started_.reset();
    driver_ = MatchDriver();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell cell = cells[i];
        if (cell.row < 0 || cell.row >= kRows || cell.col < 0 || cell.col >= kCols)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (cells[j] == cell)
                return false;
    }
    driver_ = MatchDriver(matchOn(cells, 0, opener), {Seat::Server, Seat::Server});
    return true;
}

Verdict WebGame::personLetter(char typed)
{
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    return driver_.takeWritten(Seat::Person, letter).verdict;
}

Verdict WebGame::serverLetter(char letter)
{
    return driver_.takeWritten(Seat::Server, letter).verdict;
}

bool WebGame::resumeLetter(char letter)
{
    const NextMove next = driver_.next();
    if (!driver_.begun() || next.ended)
        return false;
    const Seat seat = driver_.seats().of(next.side);
    if (seat == Seat::Computer && computer_ && !maestro_) {
        const Answer answer = computer_->choose(match(), next.side, next.opening, nobody());
        if (answer.kind != Answer::Kind::Letter || upperLetter(answer.letter) != letter)
            return false;
    }
    return driver_.takeWritten(seat, letter).taken();
}

Verdict WebGame::resume(std::string_view letters)
{
    if (!driver_.begun())
        return Verdict::NoMatch;
    const std::string before = driver_.order();
    if (!letters.starts_with(before))
        return Verdict::NoReplay;
    if (!started_ || !computer_) {
        // Nobody's memory to keep in step: the driver plays them all or none.
        return driver_.resume(letters).verdict;
    }
    bool played = true;
    for (std::size_t k = before.size(); k < letters.size() && played; ++k)
        played = resumeLetter(letters[k]);
    if (played)
        return Verdict::Taken;
    // The computer has drawn and remembered along the way: dealt again and brought back to
    // where it stood, by the same letters that got it there.
    const Start again = *started_;
    begin(again);
    for (const char letter : before)
        resumeLetter(letter);
    return Verdict::NoReplay;
}

bool WebGame::computerToMove() const
{
    return computer_ && begun() && !finished()
        && driver_.seats().of(driver_.next().side) == Seat::Computer;
}

char WebGame::computerLetter()
{
    if (!computerToMove())
        return ' ';
    const NextMove next = driver_.next();
    const Answer answer = computer_->choose(match(), next.side, next.opening, nobody());
    // The levels always answer a free letter; anything else would be a fault in one of them,
    // and the match is left as it stands rather than broken.
    if (answer.kind != Answer::Kind::Letter || !driver_.take(Seat::Computer, answer.letter))
        return ' ';
    return upperLetter(answer.letter);
}

bool WebGame::thinkAhead(std::chrono::nanoseconds slice)
{
    if (!maestro_ || !begun() || finished() || computerToMove())
        return false;
    return maestro_->thinkSlice(match(), slice);
}

MatchRecord WebGame::record() const
{
    MatchRecord record = recordOf(match(), !finished());
    // Level 0 is a match between two people, and its record says so as the server's does.
    if (match().level == 0)
        record.opponent = "person";
    return record;
}

MatchAnalysis WebGame::analyse(std::size_t tableBytes, const WeighingLimits& limits)
{
    // Over, the match needs its computer no more, and MAESTRO's table makes room for the
    // analysis' own. A match still under way keeps it: the computer answers its next letter.
    if (finished()) {
        computer_.reset();
        maestro_ = nullptr;
    }
    solver::SolverOptions options;
    options.threads = 1;
    options.tableBytes = tableBytes;
    solver::Solver solver(options);
    return analyseMatch(record(), solver, limits);
}

std::string analysisJson(const MatchAnalysis& analysis)
{
    std::string json = "{\"moves\":[";
    bool first = true;
    for (const MoveVerdict& move : analysis.moves) {
        // The comma goes before each move but the first, so no trailing comma can arise and an
        // empty analysis still gives a valid [].
        json += first ? "{" : ",{";
        first = false;
        // The parentheses around the choice of true or false are needed, as + binds tighter than
        // the conditional operator.
        json += "\"pick\":" + std::to_string(move.pick) + ",\"turn\":" + std::to_string(move.turn)
            + ",\"side\":\"" + sideName(move.side) + "\",\"letter\":\"" + move.letter
            + "\",\"best\":\"" + move.best + "\",\"loss\":" + std::to_string(move.loss)
            + ",\"proven\":" + (move.proven ? "true" : "false") + "}";
    }
    json += "],\"firstProven\":" + std::to_string(analysis.firstProven);
    json += ",\"perfectMargin\":" + std::to_string(analysis.perfectMargin) + "}";
    return json;
}

} // namespace travolinde
