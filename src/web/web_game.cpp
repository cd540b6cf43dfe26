// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/web_game.h"

#include "engine/result.h"
#include "engine/rules.h"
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

void appendPath(std::string& json, const SidePlay& side)
{
    json += "{\"total\":" + std::to_string(side.total) + ",\"path\":\"";
    for (const char letter : side.path)
        if (letterIndex(letter) >= 0)
            json += letter;
    json += "\"}";
}

const char* resultJson(const Match& match)
{
    switch (matchResult(match)) {
    case Result::PlayerWins:
        return "player";
    case Result::ComputerWins:
        return "computer";
    case Result::Draw:
        break;
    }
    return "draw";
}

} // namespace

WebGame::WebGame(std::size_t maestroTableBytes)
    : maestroTableBytes_(maestroTableBytes)
{
}

WebGame::~WebGame() = default;

void WebGame::start(int level, OpenerChoice opener, std::uint64_t seed)
{
    const Level* chosen = findLevel(level);
    if (!chosen)
        chosen = findLevel(1);
    computer_.reset();
    maestro_ = nullptr;
    random_ = SeededRandom(seed);
    // The terminal's order of draws: who starts, the board, then the computer's own.
    Side first = opener == OpenerChoice::Computer ? Side::Computer : Side::Player;
    if (opener == OpenerChoice::Random)
        first = random_.below(2) == 1 ? Side::Player : Side::Computer;
    match_ = dealMatch(random_, chosen->number, first);
    // One thread, a table for a phone: the rest as the level table makes it.
    PlayerOptions options;
    options.searchThreads = 1;
    options.searchNodes = maestroNodes_;
    options.tableBytes = maestroTableBytes_;
    computer_ = makePlayer(*chosen, random_, options);
    if (chosen->number == kMaestroLevel)
        maestro_ = dynamic_cast<MaestroPlayer*>(computer_.get());
    begun_ = true;
}

bool WebGame::startOn(const LetterCells& cells, Side opener)
{
    computer_.reset();
    maestro_ = nullptr;
    begun_ = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell cell = cells[i];
        if (cell.row < 0 || cell.row >= kRows || cell.col < 0 || cell.col >= kCols)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (cells[j] == cell)
                return false;
    }
    match_ = matchOn(cells, 0, opener);
    begun_ = true;
    return true;
}

bool WebGame::finished() const
{
    return begun_ && nextMove(match_).ended;
}

LetterRefusal WebGame::personLetter(char typed)
{
    if (!begun_ || finished() || nextMove(match_).side != Side::Player)
        return LetterRefusal::NotYourTurn;
    return replayLetter(typed);
}

LetterRefusal WebGame::replayLetter(char typed)
{
    if (!begun_ || finished())
        return LetterRefusal::NotYourTurn;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    const int i = letterIndex(letter);
    if (i < 0)
        return LetterRefusal::NotALetter;
    if (!match_.isFree(i))
        return LetterRefusal::AlreadyUsed;
    playLetter(match_, i);
    return LetterRefusal::Taken;
}

bool WebGame::computerToMove() const
{
    return begun_ && !finished() && nextMove(match_).side == Side::Computer;
}

char WebGame::computerLetter()
{
    if (!computerToMove() || !computer_)
        return ' ';
    const NextMove next = nextMove(match_);
    const Answer answer = computer_->choose(match_, next.side, next.opening, nobody());
    // The levels always answer a free letter; anything else would be a fault in one of them,
    // and the match is left as it stands rather than broken.
    if (answer.kind != Answer::Kind::Letter || !isLegal(match_, answer.letter))
        return ' ';
    playLetter(match_, answer.letter);
    return upperLetter(answer.letter);
}

bool WebGame::thinkAhead(std::chrono::nanoseconds slice)
{
    if (!maestro_ || !begun_ || finished() || computerToMove())
        return false;
    return maestro_->thinkSlice(match_, slice);
}

MatchRecord WebGame::record() const
{
    MatchRecord record = recordOf(match_, !finished());
    // Level 0 is a match between two people, and its record says so as the server's does.
    if (match_.level == 0)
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

std::string WebGame::stateJson() const
{
    std::string json = "{\"begun\":";
    json += begun_ ? "true" : "false";
    json += ",\"level\":" + std::to_string(match_.level);
    json += ",\"opener\":\"";
    json += sideName(match_.opener);
    json += "\",\"turn\":" + std::to_string(match_.turn);
    json += ",\"player\":";
    appendPath(json, match_.player());
    json += ",\"computer\":";
    appendPath(json, match_.computer());
    json += ",\"letters\":[";
    for (int i = 0; i < kLetters; ++i) {
        json += i == 0 ? "[" : ",[";
        json += std::to_string(letterCell(match_, i).row) + ","
            + std::to_string(letterCell(match_, i).col) + (match_.isFree(i) ? ",1]" : ",0]");
    }
    json += "]";
    const NextMove next = nextMove(match_);
    if (!begun_ || next.ended) {
        json += ",\"next\":null";
    } else {
        json += ",\"next\":{\"side\":\"";
        json += sideName(next.side);
        json += next.opening ? "\",\"opening\":true}" : "\",\"opening\":false}";
    }
    if (finished()) {
        json += ",\"result\":\"";
        json += resultJson(match_);
        json += "\"";
    }
    return json + "}";
}

std::string analysisJson(const MatchAnalysis& analysis)
{
    std::string json = "{\"moves\":[";
    bool first = true;
    for (const MoveVerdict& move : analysis.moves) {
        json += first ? "{" : ",{";
        first = false;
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
