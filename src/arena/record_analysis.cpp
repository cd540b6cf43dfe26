// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/record_analysis.h"

#include "analysis/match_analysis.h"
#include "arena/opponents.h"
#include "arena/record_reader.h"
#include "levels/level_table.h"
#include "platform/format.h"

#include <algorithm>
#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace travolinde::arena {

namespace {

// One level's moves on one side, from turn 1 on: the figures are over the rated ones.
struct SideFigures {
    long long moves = 0;
    long long unrated = 0;
    long long lost = 0;
    long long optimal = 0;
    int largest = 0;
};

std::string summary(const std::map<std::pair<int, int>, SideFigures>& figures, long long records,
    long long skipped, long long unproven)
{
    // One match, one skipped: the singular.
    std::string text
        = format(" TRAVOLINDE ARENA: ANALISI DI %lld %s (%lld %s), DAL TURNO 1\n\n", records,
            records == 1 ? "PARTITA" : "PARTITE", skipped, skipped == 1 ? "SCARTATA" : "SCARTATE");
    text += " METRI PERSI CONTRO IL GIOCO PERFETTO, NELLE MOSSE VALUTATE\n";
    text += " LIVELLO        LATO      VALUTATE  NON VALUTATE  PERSI/MOSSA  OTTIME %  PERDITA "
            "MASSIMA\n";
    for (const auto& [key, f] : figures) {
        text += format(" %-14s %-9s %8lld  %12lld", levelName(key.first).c_str(),
            sideName(static_cast<Side>(key.second)), f.moves, f.unrated);
        // A side none of whose moves was rated has no figures: a zero would read as perfect.
        if (f.moves == 0) {
            text += format("  %11s  %8s  %15s\n", "-", "-", "-");
            continue;
        }
        const double mean = static_cast<double>(f.lost) / f.moves;
        const double share = 100.0 * f.optimal / f.moves;
        text += format("  %11.3f  %8.1f  %15d\n", mean, share, f.largest);
    }
    text += format(
        "\n MOSSE NON PROVATE DAL RISOLUTORE NEL TEMPO CONCESSO (ESCLUSE): %lld\n", unproven);
    return text;
}

} // namespace

int analyseRecords(std::istream& in, std::ostream& out, std::ostream& err, bool csv,
    std::chrono::nanoseconds budget, std::size_t tableBytes)
{
    solver::SolverOptions options;
    options.tableBytes = tableBytes;
    // One table for the whole file: every record is a board of its own, and emptying the
    // table in place costs far less than giving its memory back and mapping it afresh.
    options.keepTableOnNewBoard = true;
    solver::Solver solver(options);

    std::map<std::pair<int, int>, SideFigures> figures; // by level, then side
    long long lineNumber = 0, ordinal = 0, records = 0, skipped = 0, unproven = 0;
    if (csv)
        out << "match,turn,side,letter,best,loss\n";
    // Stops early when `out` can no longer be written: the caller says so.
    for (std::string line; out && std::getline(in, line);) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        // Records count from 1 in the file, skipped ones too, so a row names its line's record.
        ++ordinal;
        ReadRecord read = readRecord(line);
        if (!read.record) {
            err << "travolinde-arena: riga " << lineNumber << ": " << read.error << "\n";
            ++skipped;
            continue;
        }
        ++records;
        const MatchAnalysis analysis = analyseMatch(*read.record, solver, budget);
        for (const MoveVerdict& move : analysis.moves) {
            if (!move.proven) {
                ++unproven;
                if (!csv && move.turn > 0)
                    ++figures[{read.record->level, static_cast<int>(move.side)}].unrated;
                continue;
            }
            if (csv) {
                out << ordinal << ',' << move.turn << ',' << sideName(move.side) << ','
                    << move.letter << ',' << move.best << ',' << move.loss << '\n';
                continue;
            }
            if (move.turn == 0)
                continue;
            SideFigures& f = figures[{read.record->level, static_cast<int>(move.side)}];
            ++f.moves;
            f.lost += move.loss;
            f.optimal += move.loss == 0 ? 1 : 0;
            f.largest = std::max(f.largest, move.loss);
        }
    }
    if (csv)
        err << "travolinde-arena: " << unproven
            << " mosse non provate dal risolutore nel tempo concesso (escluse)\n";
    else
        out << summary(figures, records, skipped, unproven);
    out.flush();
    return skipped > 0 ? kSomeRecordsSkipped : 0;
}

} // namespace travolinde::arena
