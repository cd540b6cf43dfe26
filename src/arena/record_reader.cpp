#include "arena/record_reader.h"

#include "engine/replay.h"

#include <nlohmann/json.hpp>

#include <set>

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

// A complaint about the record, caught once per line.
struct Broken {
    std::string reason;
};

const Json& field(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        throw Broken {std::string("manca il campo \"") + name + "\""};
    return *it;
}

int wholeField(const Json& object, const char* name)
{
    const Json& value = field(object, name);
    if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 100000)
        throw Broken {std::string("il campo \"") + name + "\" non e' un intero valido"};
    return value.get<int>();
}

std::string textField(const Json& object, const char* name)
{
    const Json& value = field(object, name);
    if (!value.is_string())
        throw Broken {std::string("il campo \"") + name + "\" non e' una stringa"};
    return value.get<std::string>();
}

void readCells(const Json& cells, MatchRecord& record)
{
    if (!cells.is_array() || cells.size() != kLetters)
        throw Broken {"il campo \"cells\" non ha 26 coppie [riga, colonna]"};
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < kLetters; ++i) {
        const Json& pair = cells[static_cast<std::size_t>(i)];
        const std::string letter(1, static_cast<char>('A' + i));
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer()
            || !pair[1].is_number_integer())
            throw Broken {"la cella di " + letter + " non e' una coppia [riga, colonna]"};
        const long long row = pair[0].get<long long>();
        const long long col = pair[1].get<long long>();
        if (row < 0 || row >= kRows || col < 0 || col >= kCols)
            throw Broken {"la cella di " + letter + " [" + std::to_string(row) + ","
                + std::to_string(col) + "] e' fuori dal tabellone"};
        if (!seen.insert({static_cast<int>(row), static_cast<int>(col)}).second)
            throw Broken {"la cella di " + letter + " ospita gia' un'altra lettera"};
        record.cells[i] = {static_cast<int>(row), static_cast<int>(col)};
    }
}

void readLetters(const std::string& letters, MatchRecord& record)
{
    if (letters.size() > kLetters)
        throw Broken {"piu' di 26 lettere"};
    std::set<char> taken;
    for (const char c : letters) {
        if (letterIndex(c) < 0)
            throw Broken {"il tabellone non ha la lettera '" + shown(std::string(1, c)) + "'"};
        if (!taken.insert(c).second)
            throw Broken {"la lettera " + shown(std::string(1, c)) + " e' presa due volte"};
    }
    record.letters = letters;
}

// The totals the letters give, and the result they call for.
void checkTotals(const MatchRecord& record)
{
    const Match replayed = replayLetters(record.cells, record.level, record.opener, record.letters);
    const int totals[2] = {replayed.player().total, replayed.computer().total};
    if (totals[0] != record.playerTotal || totals[1] != record.computerTotal)
        throw Broken {"i totali non sono quelli delle lettere (" + std::to_string(totals[0]) + " e "
            + std::to_string(totals[1]) + ")"};
    const bool finished = record.letters.size() == kLetters;
    if (record.result == MatchRecord::Outcome::Abandoned) {
        if (finished)
            throw Broken {"partita finita segnata come abbandonata"};
        return;
    }
    if (!finished)
        throw Broken {"partita con meno di 26 lettere ma con un risultato"};
    const MatchRecord::Outcome expected = totals[0] < totals[1] ? MatchRecord::Outcome::Player
        : totals[1] < totals[0]                                 ? MatchRecord::Outcome::Computer
                                                                : MatchRecord::Outcome::Draw;
    if (record.result != expected)
        throw Broken {
            std::string("il risultato non e' quello dei totali (") + resultName(expected) + ")"};
}

MatchRecord parse(std::string_view line)
{
    const Json json = Json::parse(line.begin(), line.end(), nullptr, false);
    if (json.is_discarded())
        throw Broken {"non e' JSON valido (riga troncata o malformata)"};
    if (!json.is_object())
        throw Broken {"non e' un oggetto JSON"};
    if (!field(json, "format").is_number_integer() || json["format"].get<long long>() != 1)
        throw Broken {"formato non supportato (serve \"format\": 1)"};

    MatchRecord record;
    readCells(field(json, "cells"), record);
    const std::string opener = textField(json, "opener");
    if (opener != "player" && opener != "computer")
        throw Broken {"il campo \"opener\" vale '" + shown(opener) + "' (player o computer)"};
    record.opener = opener == "player" ? Side::Player : Side::Computer;
    readLetters(textField(json, "letters"), record);
    record.playerTotal = wholeField(json, "player_total");
    record.computerTotal = wholeField(json, "computer_total");
    const std::string result = textField(json, "result");
    bool known = false;
    for (auto r : {MatchRecord::Outcome::Player, MatchRecord::Outcome::Computer,
             MatchRecord::Outcome::Draw, MatchRecord::Outcome::Abandoned})
        if (result == resultName(r)) {
            record.result = r;
            known = true;
        }
    if (!known)
        throw Broken {"il campo \"result\" vale '" + shown(result) + "'"};
    record.level = wholeField(json, "level");
    if (record.level < 1 || record.level > 8)
        throw Broken {"livello " + std::to_string(record.level) + " non valido"};
    if (json.contains("opponent"))
        record.opponent = textField(json, "opponent");
    checkTotals(record);
    return record;
}

} // namespace

ReadRecord readRecord(std::string_view line)
{
    ReadRecord read;
    try {
        read.record = parse(line);
    } catch (const Broken& broken) {
        read.error = broken.reason;
    } catch (const Json::exception& e) {
        read.error = std::string("campo di tipo sbagliato (") + e.what() + ")";
    }
    return read;
}

} // namespace travolinde::arena
