// SPDX-License-Identifier: GPL-3.0-or-later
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

// A value of the record as the reader keeps it: its kind, and the integer or text it holds.
struct Field {
    enum class Kind { Missing, Integer, Text, Other };
    Kind kind = Kind::Missing;
    long long integer = 0;
    std::string text;
};

// One entry of "cells": a pair when it is an array of exactly two integers.
struct CellEntry {
    bool array = false;
    int size = 0;
    bool integers = true; // so far, of the first two
    long long at[2] = {0, 0};
};

// The line's JSON read as a stream of events, keeping only the fields of a record, without
// building the whole document: a record's 26 cells would otherwise cost some sixty small
// blocks of memory a line. As in a document, a field named twice keeps its last value.
class RecordFields {
public:
    bool topObject = false;
    Field format, opener, letters, playerTotal, computerTotal, result, level, opponent;
    bool cellsPresent = false;
    bool cellsArray = false;
    std::size_t cellCount = 0;
    std::array<CellEntry, kLetters> cells {};

    // The events of nlohmann's SAX interface.
    bool null() { return value(Field::Kind::Other); }
    bool boolean(bool) { return value(Field::Kind::Other); }
    bool number_integer(Json::number_integer_t n) { return value(Field::Kind::Integer, n); }
    bool number_unsigned(Json::number_unsigned_t n)
    {
        // As the document's get<long long>() reads it.
        return value(Field::Kind::Integer, static_cast<long long>(n));
    }
    bool number_float(Json::number_float_t, const Json::string_t&)
    {
        return value(Field::Kind::Other);
    }
    bool string(Json::string_t& text) { return value(Field::Kind::Text, 0, &text); }
    bool binary(Json::binary_t&) { return value(Field::Kind::Other); }
    bool start_object(std::size_t)
    {
        if (depth_ == 0)
            topObject = true;
        else
            value(Field::Kind::Other);
        ++depth_;
        return true;
    }
    bool end_object()
    {
        --depth_;
        return true;
    }
    bool key(Json::string_t& name)
    {
        if (depth_ == 1)
            key_ = name == "cells" ? &cellsKey_ : fieldNamed(name);
        return true;
    }
    bool start_array(std::size_t)
    {
        if (depth_ == 1 && key_ == &cellsKey_) {
            cellsPresent = cellsArray = true;
            cellCount = 0;
            inCells_ = true;
        } else if (depth_ == 2 && inCells_) {
            if (cellCount < kLetters)
                cells[cellCount] = CellEntry {true};
            ++cellCount;
            inCell_ = true;
        } else {
            value(Field::Kind::Other);
        }
        ++depth_;
        return true;
    }
    bool end_array()
    {
        --depth_;
        if (depth_ == 1)
            inCells_ = false;
        else if (depth_ == 2)
            inCell_ = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return false;
    }

private:
    Field* fieldNamed(const std::string& name)
    {
        static constexpr const char* kNames[] = {"format", "opener", "letters", "player_total",
            "computer_total", "result", "level", "opponent"};
        Field* const fields[] = {
            &format, &opener, &letters, &playerTotal, &computerTotal, &result, &level, &opponent};
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (name == kNames[i])
                return fields[i];
        return nullptr;
    }

    // A scalar, or the start of an object or of an array that is not a cell's.
    bool value(Field::Kind kind, long long integer = 0, std::string* text = nullptr)
    {
        if (depth_ == 1) {
            if (key_ == &cellsKey_) {
                cellsPresent = true;
                cellsArray = false;
            } else if (key_ != nullptr) {
                key_->kind = kind;
                key_->integer = integer;
                if (text != nullptr)
                    key_->text = std::move(*text);
            }
        } else if (depth_ == 2 && inCells_) {
            if (cellCount < kLetters)
                cells[cellCount] = CellEntry {};
            ++cellCount;
        } else if (depth_ == 3 && inCell_ && cellCount <= kLetters) {
            CellEntry& cell = cells[cellCount - 1];
            if (cell.size < 2) {
                cell.integers = cell.integers && kind == Field::Kind::Integer;
                cell.at[cell.size] = integer;
            }
            ++cell.size;
        }
        return true;
    }

    int depth_ = 0;
    Field cellsKey_; // stands for "cells" as the field the next value belongs to
    Field* key_ = nullptr; // the field the next value at the top belongs to, if one is kept
    bool inCells_ = false;
    bool inCell_ = false;
};

// Why a line is refused, or nothing when the part read so far is sound. Each reading step
// returns one, and the first complaint ends the line: a refused line costs no throw, which
// matters when a file holds many of them.
using Complaint = std::optional<std::string>;

Complaint present(const Field& field, const char* name)
{
    if (field.kind == Field::Kind::Missing)
        return std::string("manca il campo \"") + name + "\"";
    return std::nullopt;
}

Complaint wholeField(const Field& field, const char* name, int& whole)
{
    if (Complaint missing = present(field, name))
        return missing;
    if (field.kind != Field::Kind::Integer || field.integer < 0 || field.integer > 100000)
        return std::string("il campo \"") + name + "\" non e' un intero valido";
    whole = static_cast<int>(field.integer);
    return std::nullopt;
}

Complaint textField(Field& field, const char* name, std::string& text)
{
    if (Complaint missing = present(field, name))
        return missing;
    if (field.kind != Field::Kind::Text)
        return std::string("il campo \"") + name + "\" non e' una stringa";
    text = std::move(field.text);
    return std::nullopt;
}

Complaint readCells(const RecordFields& fields, MatchRecord& record)
{
    if (!fields.cellsPresent)
        return "manca il campo \"cells\"";
    if (!fields.cellsArray || fields.cellCount != kLetters)
        return "il campo \"cells\" non ha 26 coppie [riga, colonna]";
    std::array<bool, kRows * kCols> seen {};
    for (int i = 0; i < kLetters; ++i) {
        const CellEntry& pair = fields.cells[static_cast<std::size_t>(i)];
        const std::string letter(1, static_cast<char>('A' + i));
        if (!pair.array || pair.size != 2 || !pair.integers)
            return "la cella di " + letter + " non e' una coppia [riga, colonna]";
        const long long row = pair.at[0];
        const long long col = pair.at[1];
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
    if (!record.result) {
        if (finished)
            return "partita finita segnata come abbandonata";
        return std::nullopt;
    }
    if (!finished)
        return "partita con meno di 26 lettere ma con un risultato";
    const std::optional<Result> expected = totals[0] < totals[1] ? Result::PlayerWins
        : totals[1] < totals[0]                                  ? Result::ComputerWins
                                                                 : Result::Draw;
    if (record.result != expected)
        return std::string("il risultato non e' quello dei totali (") + resultName(expected) + ")";
    return std::nullopt;
}

Complaint parse(std::string_view line, MatchRecord& record)
{
    RecordFields fields;
    if (!Json::sax_parse(line.begin(), line.end(), &fields))
        return "non e' JSON valido (riga troncata o malformata)";
    if (!fields.topObject)
        return "non e' un oggetto JSON";
    if (Complaint missing = present(fields.format, "format"))
        return missing;
    if (fields.format.kind != Field::Kind::Integer || fields.format.integer != 1)
        return "formato non supportato (serve \"format\": 1)";

    if (Complaint c = readCells(fields, record))
        return c;
    std::string opener;
    if (Complaint c = textField(fields.opener, "opener", opener))
        return c;
    if (opener != "player" && opener != "computer")
        return "il campo \"opener\" vale '" + shown(opener) + "' (player o computer)";
    record.opener = opener == "player" ? Side::Player : Side::Computer;
    std::string letters;
    if (Complaint c = textField(fields.letters, "letters", letters))
        return c;
    if (Complaint c = readLetters(letters, record))
        return c;
    if (Complaint c = wholeField(fields.playerTotal, "player_total", record.playerTotal))
        return c;
    if (Complaint c = wholeField(fields.computerTotal, "computer_total", record.computerTotal))
        return c;
    std::string result;
    if (Complaint c = textField(fields.result, "result", result))
        return c;
    bool known = false;
    const std::optional<Result> results[]
        = {Result::PlayerWins, Result::ComputerWins, Result::Draw, std::nullopt};
    for (const std::optional<Result> r : results)
        if (result == resultName(r)) {
            record.result = r;
            known = true;
        }
    if (!known)
        return "il campo \"result\" vale '" + shown(result) + "'";
    if (Complaint c = wholeField(fields.level, "level", record.level))
        return c;
    if (record.level < 0 || record.level > 8)
        return "livello " + std::to_string(record.level) + " non valido";
    if (fields.opponent.kind != Field::Kind::Missing) {
        if (Complaint c = textField(fields.opponent, "opponent", record.opponent))
            return c;
    }
    // Level 0 has no computer: only a match between two people, as the server records it.
    if (record.level == 0 && record.opponent != "person")
        return std::string("livello 0 non valido");
    return checkTotals(record);
}

} // namespace

ReadRecord readRecord(std::string_view line)
{
    ReadRecord read;
    MatchRecord record;
    if (Complaint complaint = parse(line, record))
        read.error = std::move(*complaint);
    else
        read.record = std::move(record);
    return read;
}

} // namespace travolinde::arena
