// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The record reader and the analysis of what it accepts, over arbitrary bytes taken as a
// records file. Shared by the libFuzzer target and by the test that replays the saved inputs.
//
// Every line the reader accepts must be a record the game could have written: 26 cells on the
// board, no two alike; capitals taken once each, at most 26; totals that are the sum of each
// side's legs, worked out here from the cells; a result that follows from them; a level of
// the game. Written again and read back, it must come back the same. The analysis then runs
// over the whole file with a small table and a tight budget, and each proven move it names
// must be a letter of its record with a loss of at least 0.

#include "arena/record_analysis.h"
#include "arena/record_reader.h"
#include "engine/match_record.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace travolinde::fuzz {

[[noreturn]] inline void recordFault(const std::string& what, const std::string& line)
{
    std::fprintf(stderr, "record check: %s\n  line: %s\n", what.c_str(), line.c_str());
    std::abort();
}

// The metres of one leg, worked out here again: the whole metres of the straight distance,
// counted up one at a time.
inline int plainLeg(Cell from, Cell to)
{
    const long long dr = from.row - to.row;
    const long long dc = from.col - to.col;
    int metres = 0;
    while ((metres + 1LL) * (metres + 1LL) <= dr * dr + dc * dc)
        ++metres;
    return metres;
}

inline void checkAccepted(const MatchRecord& record, const std::string& line)
{
    // Flags, not sets: this runs for every accepted line of every run of the fuzzer.
    bool onCell[kRows][kCols] = {};
    for (const Cell& cell : record.cells) {
        if (cell.row < 0 || cell.row >= kRows || cell.col < 0 || cell.col >= kCols)
            recordFault("a cell off the board", line);
        if (std::exchange(onCell[cell.row][cell.col], true))
            recordFault("two letters on one cell", line);
    }
    if (record.letters.size() > kLetters)
        recordFault("more than 26 letters", line);
    bool taken[26] = {};
    int totals[2] = {0, 0};
    int last[2] = {-1, -1};
    for (std::size_t k = 0; k < record.letters.size(); ++k) {
        const char c = record.letters[k];
        if (c < 'A' || c > 'Z' || std::exchange(taken[c - 'A'], true))
            recordFault("a letter that is no capital, or taken twice", line);
        const int side = (k % 2 == 0) == (record.opener == Side::Player) ? 0 : 1;
        if (last[side] >= 0)
            totals[side] += plainLeg(record.cells[last[side]], record.cells[c - 'A']);
        last[side] = c - 'A';
    }
    if (totals[0] != record.playerTotal || totals[1] != record.computerTotal)
        recordFault("totals that are not the letters' legs", line);
    const bool finished = record.letters.size() == kLetters;
    const std::optional<Result> expected = !finished ? std::nullopt
        : totals[0] < totals[1]                      ? std::optional(Result::PlayerWins)
        : totals[1] < totals[0]                      ? std::optional(Result::ComputerWins)
                                                     : std::optional(Result::Draw);
    if (record.result != expected)
        recordFault("a result that does not follow from the letters", line);
    if ((record.level < 1 || record.level > 8)
        && !(record.level == 0 && record.opponent == "person"))
        recordFault("a level the game does not have", line);

    std::string again = recordLine(record);
    again.pop_back();
    const arena::ReadRecord reread = arena::readRecord(again);
    if (!reread.record)
        recordFault("written again, refused: " + reread.error, line);
    const MatchRecord& r = *reread.record;
    if (r.cells != record.cells || r.opener != record.opener || r.letters != record.letters
        || r.playerTotal != record.playerTotal || r.computerTotal != record.computerTotal
        || r.result != record.result || r.level != record.level || r.opponent != record.opponent)
        recordFault("written again, read back different", line);
}

// One row of the analysis: match,turn,side,letter,best,loss.
inline void checkRow(const std::string& row, const std::vector<std::string>& accepted)
{
    long long match = 0;
    int turn = 0, loss = 0;
    char side[16] = {};
    char letter = 0, best = 0;
    if (std::sscanf(
            row.c_str(), "%lld,%d,%15[a-z],%c,%c,%d", &match, &turn, side, &letter, &best, &loss)
        != 6)
        recordFault("an analysis row that cannot be read: " + row, "");
    if (turn < 0 || turn > 12 || loss < 0 || best < 'A' || best > 'Z' || letter < 'A'
        || letter > 'Z' || (loss == 0) != (best == letter))
        recordFault("an analysis row out of bounds: " + row, "");
    bool known = false;
    for (const std::string& line : accepted)
        known = known || line.find(std::string(1, letter)) != std::string::npos;
    if (!known)
        recordFault("an analysis row for a letter no accepted record took: " + row, "");
}

inline void checkRecordFile(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::vector<std::string> accepted;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const arena::ReadRecord read = arena::readRecord(line);
        if (read.record) {
            if (!read.error.empty())
                recordFault("a record accepted with a complaint", line);
            checkAccepted(*read.record, line);
            accepted.push_back(line);
        } else if (read.error.empty()
            || std::any_of(read.error.begin(), read.error.end(),
                [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            // The reason goes on one line of standard error, maybe a terminal's.
            recordFault("a refusal without one line of plain reason", line);
        }
    }

    // The whole file through the analysis, when it holds a record to weigh: rows when the
    // input's length is even, the summary otherwise. A file of refused lines only would be
    // refused by the same reader again.
    if (accepted.empty())
        return;
    const bool csv = size % 2 == 0;
    std::istringstream in(text);
    std::ostringstream out, err;
    const int status = arena::analyseRecords(
        in, out, err, csv, std::chrono::nanoseconds(0), std::size_t {1} << 16);
    if (status != 0 && status != arena::kSomeRecordsSkipped)
        recordFault("an exit status that is neither 0 nor 1", "");
    if (!csv)
        return;
    std::istringstream rows(out.str());
    std::string row;
    std::getline(rows, row); // the heading
    while (std::getline(rows, row))
        checkRow(row, accepted);
}

} // namespace travolinde::fuzz
