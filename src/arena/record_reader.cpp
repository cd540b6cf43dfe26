#include "arena/record_reader.h"

#include "engine/replay.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace travolinde::arena {

namespace {

using Json = nlohmann::json;

// A value of the file as a complaint shows it: control characters as \xNN, so the complaint
// stays one line and sends nothing to a terminal, and no more than the first 40 bytes.
std::string shown(std::string_view value)
{
    constexpr std::size_t kShown = 40;
    std::string text;
    for (const char c : value.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            static const char digits[] = "0123456789abcdef";
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        } else {
            text += c;
        }
    }
    if (value.size() > kShown)
        text += "...";
    return text;
}

// Why a line is refused, or nothing when the part read so far is sound. Each reading step
// returns one, and the first complaint ends the line: a refused line costs no throw, which
// matters when a file holds many of them.
using Complaint = std::optional<std::string>;

Complaint field(const Json& object, const char* name, const Json*& value)
{
    const auto it = object.find(name);
    if (it == object.end())
        return std::string("manca il campo \"") + name + "\"";
    value = &*it;
    return std::nullopt;
}

Complaint wholeField(const Json& object, const char* name, int& whole)
{
    const Json* value = nullptr;
    if (Complaint missing = field(object, name, value))
        return missing;
    if (!value->is_number_integer() || value->get<long long>() < 0
        || value->get<long long>() > 100000)
        return std::string("il campo \"") + name + "\" non e' un intero valido";
    whole = value->get<int>();
    return std::nullopt;
}

Complaint textField(const Json& object, const char* name, std::string& text)
{
    const Json* value = nullptr;
    if (Complaint missing = field(object, name, value))
        return missing;
    if (!value->is_string())
        return std::string("il campo \"") + name + "\" non e' una stringa";
    text = value->get<std::string>();
    return std::nullopt;
}

Complaint readCells(const Json& cells, MatchRecord& record)
{
    if (!cells.is_array() || cells.size() != kLetters)
        return "il campo \"cells\" non ha 26 coppie [riga, colonna]";
    std::array<bool, kRows * kCols> seen {};
    for (int i = 0; i < kLetters; ++i) {
        const Json& pair = cells[static_cast<std::size_t>(i)];
        const std::string letter(1, static_cast<char>('A' + i));
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer()
            || !pair[1].is_number_integer())
            return "la cella di " + letter + " non e' una coppia [riga, colonna]";
        const long long row = pair[0].get<long long>();
        const long long col = pair[1].get<long long>();
        if (row < 0 || row >= kRows || col < 0 || col >= kCols)
            return "la cella di " + letter + " [" + std::to_string(row) + "," + std::to_string(col)
                + "] e' fuori dal tabellone";
        bool& taken = seen[static_cast<std::size_t>(row * kCols + col)];
        if (taken)
            return "la cella di " + letter + " ospita gia' un'altra lettera";
        taken = true;
        record.cells[i] = {static_cast<int>(row), static_cast<int>(col)};
    }
    return std::nullopt;
}

Complaint readLetters(const std::string& letters, MatchRecord& record)
{
    if (letters.size() > kLetters)
        return "piu' di 26 lettere";
    std::uint32_t taken = 0;
    for (const char c : letters) {
        const int letter = letterIndex(c);
        if (letter < 0)
            return "il tabellone non ha la lettera '" + shown(std::string(1, c)) + "'";
        if ((taken >> letter & 1u) != 0)
            return "la lettera " + shown(std::string(1, c)) + " e' presa due volte";
        taken |= 1u << letter;
    }
    record.letters = letters;
    return std::nullopt;
}

// The totals the letters give, and the result they call for.
Complaint checkTotals(const MatchRecord& record)
{
    const Match replayed = replayLetters(record.cells, record.level, record.opener, record.letters);
    const int totals[2] = {replayed.player().total, replayed.computer().total};
    if (totals[0] != record.playerTotal || totals[1] != record.computerTotal)
        return "i totali non sono quelli delle lettere (" + std::to_string(totals[0]) + " e "
            + std::to_string(totals[1]) + ")";
    const bool finished = record.letters.size() == kLetters;
    if (record.result == MatchRecord::Outcome::Abandoned) {
        if (finished)
            return "partita finita segnata come abbandonata";
        return std::nullopt;
    }
    if (!finished)
        return "partita con meno di 26 lettere ma con un risultato";
    const MatchRecord::Outcome expected = totals[0] < totals[1] ? MatchRecord::Outcome::Player
        : totals[1] < totals[0]                                 ? MatchRecord::Outcome::Computer
                                                                : MatchRecord::Outcome::Draw;
    if (record.result != expected)
        return std::string("il risultato non e' quello dei totali (") + resultName(expected) + ")";
    return std::nullopt;
}

Complaint parse(std::string_view line, MatchRecord& record)
{
    const Json json = Json::parse(line.begin(), line.end(), nullptr, false);
    if (json.is_discarded())
        return "non e' JSON valido (riga troncata o malformata)";
    if (!json.is_object())
        return "non e' un oggetto JSON";
    const Json* format = nullptr;
    if (Complaint missing = field(json, "format", format))
        return missing;
    if (!format->is_number_integer() || format->get<long long>() != 1)
        return "formato non supportato (serve \"format\": 1)";

    const Json* cells = nullptr;
    if (Complaint c = field(json, "cells", cells))
        return c;
    if (Complaint c = readCells(*cells, record))
        return c;
    std::string opener;
    if (Complaint c = textField(json, "opener", opener))
        return c;
    if (opener != "player" && opener != "computer")
        return "il campo \"opener\" vale '" + shown(opener) + "' (player o computer)";
    record.opener = opener == "player" ? Side::Player : Side::Computer;
    std::string letters;
    if (Complaint c = textField(json, "letters", letters))
        return c;
    if (Complaint c = readLetters(letters, record))
        return c;
    if (Complaint c = wholeField(json, "player_total", record.playerTotal))
        return c;
    if (Complaint c = wholeField(json, "computer_total", record.computerTotal))
        return c;
    std::string result;
    if (Complaint c = textField(json, "result", result))
        return c;
    bool known = false;
    for (auto r : {MatchRecord::Outcome::Player, MatchRecord::Outcome::Computer,
             MatchRecord::Outcome::Draw, MatchRecord::Outcome::Abandoned})
        if (result == resultName(r)) {
            record.result = r;
            known = true;
        }
    if (!known)
        return "il campo \"result\" vale '" + shown(result) + "'";
    if (Complaint c = wholeField(json, "level", record.level))
        return c;
    if (record.level < 1 || record.level > 8)
        return "livello " + std::to_string(record.level) + " non valido";
    if (json.contains("opponent")) {
        if (Complaint c = textField(json, "opponent", record.opponent))
            return c;
    }
    return checkTotals(record);
}

} // namespace

ReadRecord readRecord(std::string_view line)
{
    ReadRecord read;
    try {
        MatchRecord record;
        if (Complaint complaint = parse(line, record))
            read.error = std::move(*complaint);
        else
            read.record = std::move(record);
    } catch (const Json::exception& e) {
        read.error = std::string("campo di tipo sbagliato (") + e.what() + ")";
    }
    return read;
}

} // namespace travolinde::arena
