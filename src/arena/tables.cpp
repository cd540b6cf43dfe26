// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/tables.h"

#include "platform/format.h"

namespace travolinde::arena {

namespace {

// Turns an ArenaReport into Italian text tables or a CSV document, built up as one string and
// returned to the caller. textReport writes a heading and joins what resultTables, maestroTables
// and timeTables return; csvReport walks the same report and formats its own rows. Both forms
// share the helpers for percentages, milliseconds, pairing lookup and time rows, so a figure is
// worked out the same way in each. The report and options are only read, and nothing is kept
// between calls.
double percent(int part, int whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

double milliseconds(double seconds)
{
    return 1000.0 * seconds;
}

// Linear search returning the first match, or nullptr when the report has no such pairing. The
// pointer leads into report.pairings, so it must not outlive the report.
const PairingResult* findPairing(const ArenaReport& report, int level, const Opponent& opponent)
{
    for (const PairingResult& pairing : report.pairings)
        if (pairing.level == level && pairing.opponent == opponent)
            return &pairing;
    return nullptr;
}

std::string openerName(Opener opener)
{
    switch (opener) {
    case Opener::Player:
        return "il giocatore";
    case Opener::Computer:
        return "il computer";
    // Leaves the switch for the return below it, which also gives a text to a value outside the
    // enumerators.
    case Opener::Alternate:
        break;
    }
    return "a turno";
}

// A level's two rows of times, start letters first; a row with no letter is left out.
template <typename Row> void forEachTimeRow(const ArenaReport& report, Row row)
{
    for (const Level& level : levels()) {
        // Indexed by the level's own number, not its position in levels(), so computerTimes needs
        // an entry for the highest number.
        const LevelTimes& times = report.computerTimes[level.number];
        if (times.start.count > 0)
            row(level.number, true, times.start);
        if (times.turns.count > 0)
            row(level.number, false, times.turns);
    }
}

} // namespace

std::string resultTables(const ArenaReport& report, const ArenaOptions& options)
{
    std::string text;
    text += " RISULTATI DEL COMPUTER                                  METRI COMPUTER   METRI "
            "AVVERSARIO\n";
    text += " LIVELLO        AVVERSARIO  PARTITE  VINTE   PARI  PERSE   MEDIA DEV.ST.     MEDIA "
            "DEV.ST.\n";
    for (const PairingResult& p : report.pairings)
        text += format(" %-14s %-10s %8d %6d %6d %6d %7.2f %7.2f   %7.2f %7.2f\n",
            levelName(p.level).c_str(), opponentName(p.opponent).c_str(), p.matches, p.wins,
            p.draws, p.losses, p.computerMean(), p.computerSpread(), p.playerMean(),
            p.playerSpread());

    // The grid takes its rows and columns from the options, not from the order of report.pairings,
    // so each cell has to be looked up.
    if (options.levelOpponents) {
        text += "\n PARTITE VINTE DAL COMPUTER (%): IN RIGA IL SUO LIVELLO, IN COLONNA "
                "L'AVVERSARIO\n";
        // Fifteen characters, the width of the " %-14s" that starts each row below, so the
        // opponent names stand over their figures.
        text += " LIVELLO       ";
        for (const Opponent& opponent : options.opponents)
            text += format(" %8s", opponentName(opponent).c_str());
        text += "\n";
        for (int level : options.levels) {
            text += format(" %-14s", levelName(level).c_str());
            for (const Opponent& opponent : options.opponents) {
                const PairingResult* p = findPairing(report, level, opponent);
                // A pairing absent from the report prints 0.0, the same as one played without a
                // win.
                text += format(" %8.1f", p ? percent(p->wins, p->matches) : 0.0);
            }
            text += "\n";
        }
    }
    return text;
}

std::string maestroTables(const ArenaReport& report)
{
    std::string text;
    for (const PairingResult& p : report.pairings) {
        if (p.level != kMaestroLevel)
            continue;
        // The heading waits for the first MAESTRO pairing, so text stays empty when there is none;
        // the check after the loop relies on that.
        if (text.empty())
            text += " MAESTRO: PARTITE APERTE E VINTE, PARTITE IN TUTTO E VINTE; TURNO 1 "
                    "DIMOSTRATO:\n"
                    " PARTITE APERTE IN CUI LA SUA LETTERA DEL TURNO 1 HA IL VALORE ESATTO, E IL\n"
                    " TEMPO DI QUELLE LETTERE (s): MEDIANA E MASSIMO\n"
                    " AVVERSARIO   APERTE  VINTE  TUTTE  VINTE      %  TURNO 1 DIMOSTRATO"
                    "  MEDIANA MASSIMO\n";
        // No letter proven, no time: a dash in each column.
        const MoveTimes& proofs = p.openedTurnOneProofs;
        // Both branches give 17 characters, which keeps the columns aligned whether or not there
        // are times.
        const std::string times = proofs.count > 0
            ? format("  %7.2f %7.2f", proofs.quantile(0.5), proofs.maximum)
            : format("  %7s %7s", "-", "-");
        // The first percentage is wins over all matches, the second is proven first turns over
        // opened matches only: 3 proven of 4 opened prints 75.0%. With no opened match percent
        // gives 0.0.
        text += format(" %-10s %8d %6d %6d %6d %6.1f %9d %6.1f%%%s\n",
            opponentName(p.opponent).c_str(), p.opened, p.openedWins, p.matches, p.wins,
            percent(p.wins, p.matches), p.openedTurnOneProven,
            percent(p.openedTurnOneProven, p.opened), times.c_str());
    }
    // The empty string tells textReport to leave out the whole section, its blank line included.
    if (text.empty())
        return text;
    text += "\n MAESTRO: PARTITE NON VINTE E LORO VALORE ESATTO ALLA PRIMA POSIZIONE DIMOSTRATA\n"
            " (MARGINE: METRI DELL'AVVERSARIO MENO QUELLI DI MAESTRO A FINE PARTITA, CON GIOCO\n"
            " PERFETTO DI ENTRAMBI DA QUELLA POSIZIONE; NEGATIVO = GIA' PERSA, ZERO = GIA' PARI)\n"
            " AVVERSARIO  PARTITA  APRE       COMPUTER  AVVERSARIO  MARGINE  GIA' DECISA\n";
    int unwon = 0;
    for (const PairingResult& p : report.pairings)
        for (const UnwonMatch& u : p.unwon) {
            ++unwon;
            // Negative when the computer travelled further, which is a loss; zero is a draw. A
            // match lost at -5 counts as decided if the proven margin was -3, but not if it was 0;
            // a drawn one counts at 0 or below, but not at 4. Without a proven margin the test
            // stops before reading it, and the row shows "-" and "NO".
            const int margin = u.playerTotal - u.computerTotal;
            // A loss was already lost, a draw already no better than drawn.
            const bool decided
                = u.provenMargin && (margin < 0 ? *u.provenMargin < 0 : *u.provenMargin <= 0);
            // Prints the index plus one, so index 0 appears as match 1.
            text += format(" %-10s %8d  %-10s %8d %11d %8s  %s\n", opponentName(p.opponent).c_str(),
                u.index + 1, u.opener == Side::Player ? "giocatore" : "computer", u.computerTotal,
                u.playerTotal, u.provenMargin ? std::to_string(*u.provenMargin).c_str() : "-",
                decided ? "si" : "NO");
        }
    // Counted across all pairings, so the "none" row appears once, and only when the whole table
    // is empty.
    if (unwon == 0)
        text += " (nessuna)\n";
    return text;
}

std::string timeTables(const ArenaReport& report)
{
    std::string text;
    text += " TEMPO PER LETTERA DEL COMPUTER (ms)\n";
    text += " LIVELLO        LETTERE       MOSSE    MEDIANA        P99    MASSIMO\n";
    forEachTimeRow(report, [&text](int level, bool start, const MoveTimes& times) {
        // The count is a 64-bit integer whose underlying type varies by platform; the cast makes
        // it match %lld.
        text += format(" %-14s %-8s %10lld %10.3f %10.3f %10.3f\n", levelName(level).c_str(),
            start ? "iniziali" : "turni", static_cast<long long>(times.count),
            milliseconds(times.quantile(0.5)), milliseconds(times.quantile(0.99)),
            milliseconds(times.maximum));
    });
    const double outside = report.runSeconds - report.moveSeconds;
    // Stands in as divisor when the run time is zero, avoiding a division by zero. For a 10 s run
    // with 8 s in moves, the line shows 80.0% in moves and 20.0% outside.
    const double run = report.runSeconds > 0.0 ? report.runSeconds : 1.0;
    text += format("\n TEMPO: %.2f s in tutto, %.2f s nelle mosse dei due lati (%.1f%%), %.2f s "
                   "fuori (%.1f%%)\n",
        report.runSeconds, report.moveSeconds, 100.0 * report.moveSeconds / run, outside,
        100.0 * outside / run);
    return text;
}

std::string textReport(const ArenaReport& report, const ArenaOptions& options)
{
    std::string text
        = format(" TRAVOLINDE ARENA: %d partite per coppia, seme %llu, apre %s", options.matches,
            static_cast<unsigned long long>(options.seed), openerName(options.opener).c_str());
    // The opponent's thinking time is mentioned only when there is one.
    if (options.think.seconds > 0.0)
        text += format(", l'avversario riflette %.1f s %s", options.think.seconds,
            options.think.startOnly ? "sulla lettera iniziale" : "per lettera");
    text += "\n\n";
    text += resultTables(report, options);
    text += "\n";
    // Called once and kept, so the same string serves both the test and the append.
    if (const std::string maestro = maestroTables(report); !maestro.empty())
        text += maestro + "\n";
    text += timeTables(report);
    return text;
}

std::string csvReport(const ArenaReport& report, const ArenaOptions& options)
{
    std::string text
        = "livello,avversario,partite,vinte,pari,perse,vinte_pct,computer_media,computer_devst,"
          "avversario_media,avversario_devst\n";
    // Levels are written as numbers here, not names. Opponent names go in unquoted, so the columns
    // hold only while a name contains no comma.
    for (const PairingResult& p : report.pairings)
        text += format("%d,%s,%d,%d,%d,%d,%.1f,%.2f,%.2f,%.2f,%.2f\n", p.level,
            opponentName(p.opponent).c_str(), p.matches, p.wins, p.draws, p.losses,
            percent(p.wins, p.matches), p.computerMean(), p.computerSpread(), p.playerMean(),
            p.playerSpread());

    if (options.levelOpponents) {
        // The previous table already ended its last line, so this leading newline makes the empty
        // line that separates the tables.
        text += "\nlivello";
        for (const Opponent& opponent : options.opponents) {
            text += ',';
            text += opponentName(opponent);
        }
        text += "\n";
        for (int level : options.levels) {
            text += std::to_string(level);
            for (const Opponent& opponent : options.opponents) {
                const PairingResult* p = findPairing(report, level, opponent);
                // The level is already on the line, so every value brings its own comma in front
                // and no row ends with one.
                text += format(",%.1f", p ? percent(p->wins, p->matches) : 0.0);
            }
            text += "\n";
        }
    }

    text += "\nlivello,lettere,mosse,mediana_ms,p99_ms,massimo_ms\n";
    forEachTimeRow(report, [&text](int level, bool start, const MoveTimes& times) {
        text += format("%d,%s,%lld,%.3f,%.3f,%.3f\n", level, start ? "iniziali" : "turni",
            static_cast<long long>(times.count), milliseconds(times.quantile(0.5)),
            milliseconds(times.quantile(0.99)), milliseconds(times.maximum));
    });

    text += "\nseme,partite_per_coppia,secondi_totali,secondi_mosse\n";
    text += format("%llu,%d,%.3f,%.3f\n", static_cast<unsigned long long>(options.seed),
        options.matches, report.runSeconds, report.moveSeconds);
    return text;
}

} // namespace travolinde::arena
