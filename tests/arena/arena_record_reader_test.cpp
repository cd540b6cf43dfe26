// SPDX-License-Identifier: GPL-3.0-or-later
// The record reader reads a line as a stream of JSON events and keeps only a record's fields.
// Here it is judged against a plain reading through the whole JSON document, on every line of
// the saved record files and on many lines broken one byte or one field at a time: the same
// lines are accepted, with the same record, and the same reason is given for each refusal.

#include "arena/record_reader.h"
#include "engine/match_record.h"
#include "engine/replay.h"
#include "fuzz/saved_inputs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace travolinde {
namespace {

using Json = nlohmann::json;

// The reference: the whole document parsed, each field looked up in it, the reasons in the
// reader's order. Control characters of a quoted value shown as \xNN, at most 40 bytes.
struct Refused {
    // Compared with the reader's error by plain equality, so the wording, quotes and punctuation
    // of each reason count as part of the result.
    std::string reason;
};

// The cut comes before the escaping: 40 bytes of the value are kept, so 40 control characters come
// out as 160 characters, and "..." follows when the value had more.
std::string shown(const std::string& value)
{
    std::string text;
    for (const char c : value.substr(0, 40)) {
        // Unsigned, or where char is signed a byte from 0x80 up would be negative, fall below 0x20
        // and be escaped; as it is, UTF-8 text passes unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return value.size() > 40 ? text + "..." : text;
}

// The result refers into `object`, which has to outlive it. A field holding null is present: it
// passes here and is refused by its caller for its kind.
const Json& need(const Json& object, const std::string& name)
{
    // Asked first because at() on an absent key throws the library's own exception, which
    // expectSameReading does not catch.
    if (!object.contains(name))
        throw Refused {"manca il campo \"" + name + "\""};
    return object.at(name);
}

int whole(const Json& object, const std::string& name)
{
    const Json& v = need(object, name);
    // The kind is tested before the value is taken: 1.0 and 1e2 are floats and stop there.
    // 18446744073709551615 is an integer to the library but turns into -1 as a long long, so the
    // negative test refuses it. The upper limit keeps the conversion to int exact.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100000)
        throw Refused {"il campo \"" + name + "\" non e' un intero valido"};
    return v.get<int>();
}

std::string text(const Json& object, const std::string& name)
{
    const Json& v = need(object, name);
    if (!v.is_string())
        throw Refused {"il campo \"" + name + "\" non e' una stringa"};
    return v.get<std::string>();
}

MatchRecord readThroughDocument(const std::string& line)
{
    const Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded())
        throw Refused {"non e' JSON valido (riga troncata o malformata)"};
    if (!json.is_object())
        throw Refused {"non e' un oggetto JSON"};
    const Json& format = need(json, "format");
    if (!format.is_number_integer() || format.get<long long>() != 1)
        throw Refused {"formato non supportato (serve \"format\": 1)"};
    MatchRecord record;
    const Json& cells = need(json, "cells");
    if (!cells.is_array() || cells.size() != kLetters)
        throw Refused {"il campo \"cells\" non ha 26 coppie [riga, colonna]"};
    std::set<std::pair<long long, long long>> seen;
    for (int i = 0; i < kLetters; ++i) {
        const Json& pair = cells[static_cast<std::size_t>(i)];
        const std::string letter(1, static_cast<char>('A' + i));
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer()
            || !pair[1].is_number_integer())
            throw Refused {"la cella di " + letter + " non e' una coppia [riga, colonna]"};
        const long long row = pair[0].get<long long>(), col = pair[1].get<long long>();
        if (row < 0 || row >= kRows || col < 0 || col >= kCols)
            throw Refused {"la cella di " + letter + " [" + std::to_string(row) + ","
                + std::to_string(col) + "] e' fuori dal tabellone"};
        if (!seen.insert({row, col}).second)
            throw Refused {"la cella di " + letter + " ospita gia' un'altra lettera"};
        record.cells[i] = {static_cast<int>(row), static_cast<int>(col)};
    }
    const std::string opener = text(json, "opener");
    if (opener != "player" && opener != "computer")
        throw Refused {"il campo \"opener\" vale '" + shown(opener) + "' (player o computer)"};
    record.opener = opener == "player" ? Side::Player : Side::Computer;
    record.letters = text(json, "letters");
    if (record.letters.size() > kLetters)
        throw Refused {"piu' di 26 lettere"};
    std::set<char> taken;
    for (const char c : record.letters) {
        if (c < 'A' || c > 'Z')
            throw Refused {"il tabellone non ha la lettera '" + shown(std::string(1, c)) + "'"};
        if (!taken.insert(c).second)
            throw Refused {"la lettera " + shown(std::string(1, c)) + " e' presa due volte"};
    }
    record.playerTotal = whole(json, "player_total");
    record.computerTotal = whole(json, "computer_total");
    const std::string result = text(json, "result");
    const std::vector<std::pair<std::string, std::optional<Result>>> results {
        {"player", Result::PlayerWins}, {"computer", Result::ComputerWins}, {"draw", Result::Draw},
        {"abandoned", std::nullopt}};
    bool known = false;
    for (const auto& [name, outcome] : results)
        if (result == name) {
            record.result = outcome;
            known = true;
        }
    if (!known)
        throw Refused {"il campo \"result\" vale '" + shown(result) + "'"};
    record.level = whole(json, "level");
    if (record.level < 0 || record.level > 8)
        throw Refused {"livello " + std::to_string(record.level) + " non valido"};
    if (json.contains("opponent"))
        record.opponent = text(json, "opponent");
    // Level 0 is a match between two people, and only that.
    if (record.level == 0 && record.opponent != "person")
        throw Refused {"livello 0 non valido"};
    // Totals and result: worked out by the replay, as the game wrote them.
    const Match replayed = replayLetters(record.cells, record.level, record.opener, record.letters);
    const int p = replayed.player().total, c = replayed.computer().total;
    if (p != record.playerTotal || c != record.computerTotal)
        throw Refused {"i totali non sono quelli delle lettere (" + std::to_string(p) + " e "
            + std::to_string(c) + ")"};
    const bool finished = record.letters.size() == kLetters;
    if (!record.result) {
        if (finished)
            throw Refused {"partita finita segnata come abbandonata"};
        return record;
    }
    if (!finished)
        throw Refused {"partita con meno di 26 lettere ma con un risultato"};
    const char* expected = p < c ? "player" : c < p ? "computer" : "draw";
    if (result != expected)
        throw Refused {std::string("il risultato non e' quello dei totali (") + expected + ")"};
    return record;
}

// The reference decides what is right: if it returns, the reader must have a record, and if it
// throws Refused, the reader must have none and give the same reason. The failed ASSERT leaves
// this function before the empty record is dereferenced, and the caller goes on to its next line.
void expectSameReading(const std::string& line)
{
    const arena::ReadRecord read = arena::readRecord(line);
    try {
        const MatchRecord reference = readThroughDocument(line);
        ASSERT_TRUE(read.record) << line << "\n  refused: " << read.error;
        EXPECT_EQ(recordLine(*read.record), recordLine(reference)) << line;
        EXPECT_EQ(read.record->opponent, reference.opponent) << line;
    } catch (const Refused& refused) {
        EXPECT_FALSE(read.record) << line << "\n  should be refused: " << refused.reason;
        EXPECT_EQ(read.error, refused.reason) << line;
    }
}

std::vector<std::string> savedLines()
{
    std::vector<std::string> lines;
    for (const std::string& name : fuzz::savedInputs({"record_corpus", "record_regressions"})) {
        // A file that gives no bytes adds no lines instead of failing here; the callers check how
        // many lines they got.
        std::istringstream file(fuzz::savedBytes(name).value_or(""));
        for (std::string line; std::getline(file, line);) {
            // getline takes off only the "\n", so the "\r" of a Windows line end goes here. Empty
            // lines are kept and read like the others.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(RecordReader, ReadsEverySavedLineAsTheWholeDocumentDoes)
{
    const std::vector<std::string> lines = savedLines();
    // Without a minimum, a missing corpus would leave the loop empty and the test would pass
    // having compared nothing.
    ASSERT_GT(lines.size(), 20u);
    for (const std::string& line : lines)
        expectSameReading(line);
}

TEST(RecordReader, ReadsBrokenLinesAsTheWholeDocumentDoes)
{
    // Sound lines of both openers, finished and abandoned, with and without an opponent.
    std::vector<std::string> sound;
    for (const std::string& line : savedLines())
        if (arena::readRecord(line).record)
            sound.push_back(line);
    ASSERT_GE(sound.size(), 4u);

    // Each field's value replaced by a value of every kind, and fields named twice.
    const std::vector<std::string> values {"1", "-1", "0", "8", "9", "100001",
        "18446744073709551615", "9223372036854775808", "-9223372036854775809", "1.0", "1e2", "true",
        "null", "\"\"", "\"player\"", "\"draw\"", "\"ABC\"", "[]", "[1,2]", "[[1,2]]", "{}",
        "{\"format\":1}"};
    const std::vector<std::string> names {"format", "cells", "opener", "letters", "player_total",
        "computer_total", "result", "level", "opponent"};
    std::vector<std::string> lines;
    for (const std::string& line : sound) {
        const Json json = Json::parse(line);
        for (const std::string& name : names) {
            for (const std::string& value : values) {
                Json changed = json;
                // The library keeps an object's keys sorted, so dump() also moves the fields:
                // "cells" comes before "format", and the reader meets them in another order than
                // in the saved line.
                changed[name] = Json::parse(value);
                lines.push_back(changed.dump());
                // Named again after the sound fields, and before them: the last one counts.
                const std::string pair = "\"" + name + "\":" + value;
                // The closing brace is cut and put back after the new pair. With "level":9 added
                // here the line is refused, while the same pair put in front is overruled by the
                // sound level.
                lines.push_back(line.substr(0, line.size() - 1) + "," + pair + "}");
                lines.push_back("{" + pair + "," + line.substr(1));
            }
            Json without = json;
            // Dropping "opponent" leaves a line that is still accepted; dropping one of the others
            // must give the reason for a missing field.
            without.erase(name);
            lines.push_back(without.dump());
        }
        // Cells broken one at a time: a number, three numbers, a float, nested, an object.
        for (const char* cell : {"5", "[1,2,3]", "[1]", "[1.5,2]", "[[1],2]", "[1,[2]]",
                 "{\"a\":[1,2]}", "[\"1\",2]", "[24,39]", "[-1,0]", "[0,40]"}) {
            // The first, a middle and the last letter: A, N and Z.
            for (int i : {0, 13, 25}) {
                Json changed = json;
                changed["cells"][static_cast<std::size_t>(i)] = Json::parse(cell);
                lines.push_back(changed.dump());
            }
        }
        Json longer = json;
        // The extra cell is well formed and on the board, so the count of 27 is what gets the line
        // refused.
        longer["cells"].push_back(Json::array({0, 0}));
        lines.push_back(longer.dump());
        // Every byte dropped, doubled and replaced by a character that changes JSON's shape.
        for (std::size_t at = 0; at < line.size(); ++at) {
            lines.push_back(line.substr(0, at) + line.substr(at + 1));
            // The byte at `at` ends the first part and starts the second: "ABC" at 1 gives "AB" +
            // "BC", that is "ABBC".
            lines.push_back(line.substr(0, at + 1) + line.substr(at));
            // 14 characters, so with the two lines above each byte gives 16 lines, and a line of
            // 300 bytes gives 4800. Where the character is already there, the sound line is simply
            // read again.
            for (const char c : std::string("\"[]{},:1-9 xZ\\")) {
                std::string broken = line;
                broken[at] = c;
                lines.push_back(broken);
            }
        }
    }
    for (const std::string& line : lines)
        expectSameReading(line);
}

TEST(RecordReader, ReadsRandomBytesAsTheWholeDocumentDoes)
{
    // A fixed seed, and remainders instead of a library distribution, give the same sequence with
    // any standard library, so a failing line comes back on the next run.
    std::mt19937 random(5);
    const std::vector<std::string> lines = savedLines();
    const std::string pieces[] = {"{", "}", "[", "]", ",", ":", "\"format\"", "1", "\"cells\"",
        "[3,4]", "\"letters\"", "\"AB\"", " ", "\"x\"", "null", "-", "0"};
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k)
            line += pieces[random() % std::size(pieces)];
        expectSameReading(line);
        // A saved line with a stretch of random pieces spliced in.
        const std::string& base = lines[random() % lines.size()];
        // One more than the size, so the pieces can also land after the last byte, and an empty
        // saved line does not make the divisor zero.
        const std::size_t at = random() % (base.size() + 1);
        expectSameReading(base.substr(0, at) + line + base.substr(at));
    }
}

} // namespace
} // namespace travolinde
