// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/match_record.h"

#include "engine/result.h"

namespace travolinde {

// Turns a match into a self-contained record and the record into one line of JSON. recordOf copies
// the deal, the opener, the letters in order and the totals, and recordLine writes them with the
// names from resultName and sideName. A missing result is what marks an abandoned match, from
// recordOf through to the written line.
MatchRecord recordOf(const Match& match, bool abandoned)
{
    MatchRecord record;
    record.cells = letterCells(match);
    record.opener = match.opener;
    record.letters = lettersInOrder(match);
    record.playerTotal = match.player().total;
    record.computerTotal = match.computer().total;
    record.level = match.level;
    // Skipping this leaves the result empty, which resultName later writes as "abandoned".
    if (!abandoned)
        record.result = matchResult(match);
    return record;
}

const char* resultName(std::optional<Result> result)
{
    if (!result)
        return "abandoned";
    switch (*result) {
    case Result::PlayerWins:
        return "player";
    case Result::ComputerWins:
        return "computer";
    case Result::Draw:
        break;
    }
    return "draw";
}

const char* sideName(Side side)
{
    return side == Side::Player ? "player" : "computer";
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped.
void appendString(std::string& line, const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    line += '"';
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; as unsigned they are copied unchanged, which keeps UTF-8 text whole.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (u < 0x20) {
            line += "\\u00";
            line += hex[u >> 4];
            line += hex[u & 15];
        } else {
            line += c;
        }
    }
    line += '"';
}

} // namespace

std::string recordLine(const MatchRecord& record)
{
    std::string line = "{\"format\":1,\"level\":" + std::to_string(record.level);
    // The field is left out altogether when there is no opponent, so a reader must not expect it
    // in every line.
    if (!record.opponent.empty()) {
        line += ",\"opponent\":";
        appendString(line, record.opponent);
    }
    line += ",\"opener\":";
    appendString(line, sideName(record.opener));
    line += ",\"cells\":[";
    for (int i = 0; i < kLetters; ++i) {
        line += i == 0 ? "[" : ",[";
        line += std::to_string(record.cells[i].row) + "," + std::to_string(record.cells[i].col)
            + "]";
    }
    line += "],\"letters\":";
    appendString(line, record.letters);
    line += ",\"player_total\":" + std::to_string(record.playerTotal);
    line += ",\"computer_total\":" + std::to_string(record.computerTotal);
    line += ",\"result\":";
    appendString(line, resultName(record.result));
    line += "}\n";
    return line;
}

} // namespace travolinde
