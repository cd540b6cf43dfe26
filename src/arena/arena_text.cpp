/*
 * Turns the command line into arena options and a finished report into text or CSV. Parsing starts
 * from defaults, lets each argument overwrite them and stops at the first wrong one with a
 * complaint. The report functions only read the report and return strings, so they can be called
 * in any order; textReport joins the three table functions, while csvReport writes the figures
 * again with its own patterns. The small helpers at the top parse numbers strictly and format one
 * row at a time.
 */
#include "arena/arena_text.h"

#include "levels/level_table.h"

#include <array>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string_view>

namespace travolinde::arena {

namespace {

// These limits are checked on the 64-bit value before it is narrowed, and both fit an int, so the
// casts in parseArguments lose nothing. The help text and the complaints repeat them as literals
// and have to be changed with them.
constexpr int kMostMatches = 1000000;
constexpr int kMostThreads = 64;

// Builds one piece of text with printf rules. The buffer holds 255 characters and the terminator;
// vsnprintf cuts anything longer, so callers format a row at a time rather than a whole table. The
// compiler does not convert the variable arguments to suit the pattern: a std::string must be
// passed through c_str().
std::string format(const char* pattern, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

std::string levelName(int level)
{
    // A number missing from the table still gives a label, the number followed by a space, instead
    // of a null access.
    const Level* found = findLevel(level);
    return std::to_string(level) + " " + std::string(found ? found->name : "");
}

// Accepts only a run of digits that fills the whole text. from_chars skips no leading blanks and
// takes no minus for an unsigned type, and the end check refuses a tail, so " 5", "-5" and "5x"
// all give nothing. A value above 18446744073709551615 sets the error and gives nothing too.
std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    std::uint64_t value = 0;
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> levelNumber(std::string_view text)
{
    auto value = wholeNumber(text);
    // The range is tested while the value is still 64 bits wide; a huge number is refused here
    // instead of wrapping into a valid level in the cast.
    if (!value || *value < 1 || *value > kMaestroLevel)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::vector<Opponent> allLevels()
{
    std::vector<Opponent> opponents;
    for (const Level& level : levels())
        opponents.push_back({Opponent::Kind::Level, level.number});
    return opponents;
}

double percent(int part, int whole)
{
    // The 100.0 comes first to make the whole expression floating point: 1 of 3 gives 33.3, where
    // 1 / 3 in integers would give 0. With no matches the answer is 0 rather than a division by
    // zero.
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

double milliseconds(double seconds)
{
    return 1000.0 * seconds;
}

// A linear search by level and opponent, giving the first pairing that has both. The pointer goes
// into the report and lasts only as long as its pairings stay in place; null means the pair was
// not played, and the callers print 0.0 for it.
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
    case Opener::Alternate:
        // Alternate leaves the switch so that the return below serves it and the function has a
        // value on every path.
        break;
    }
    return "a turno";
}

} // namespace

// Works from left to right, and a repeated option replaces what the earlier one set: "--level 3
// --level 5" leaves only level 5. --help does not end the loop, so a wrong argument after it is
// still reported. When the error is set, the options hold whatever was read before it.
ParsedArguments parseArguments(const std::vector<std::string>& arguments, std::uint64_t clockSeed)
{
    ParsedArguments parsed;
    ArenaOptions& options = parsed.options;
    options.seed = clockSeed;
    // One default-constructed opponent stands here until --opponent replaces the list, so a run
    // without that option still has one pairing per level.
    options.opponents = {Opponent {}};
    // MAESTRO takes seconds a match: a run without --level or --all-levels leaves it out.
    for (const Level& level : levelsUpTo(kUsualTopLevel))
        options.levels.push_back(level.number);

    // The lambda writes into parsed by reference but returns a copy of it, which lets each check
    // below leave the function in a single statement.
    auto fail = [&parsed](std::string complaint) {
        parsed.error = std::move(complaint);
        return parsed;
    };

    for (std::size_t a = 0; a < arguments.size(); ++a) {
        std::string name = arguments[a];
        std::optional<std::string> value;
        // Only names starting with "--" are split, at the first '=': "--records=a=b" becomes the
        // name "--records" and the value "a=b". An argument such as "-h=1" stays whole and ends as
        // an unknown option.
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            // The value has to be copied out before the name is cut, since both come from the same
            // string.
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // An option that takes a value must be listed here as well as in the chain below. The
        // branches dereference value without a test because the step after this list guarantees
        // one.
        const bool takesValue = name == "--level" || name == "--opponent" || name == "--matches"
            || name == "--opener" || name == "--seed" || name == "--records" || name == "--analyse"
            || name == "--threads";
        if (takesValue && !value) {
            if (a + 1 == arguments.size())
                return fail("l'opzione " + name + " vuole un valore");
            // The next argument is taken whatever it looks like, so "--records --csv" names a file
            // "--csv". Advancing the index keeps the loop from reading it again as an option.
            value = arguments[++a];
        }
        // The test is for presence, not content, so "--csv=" is refused too. An unknown name
        // written with '=' also stops here, before the last branch can report it.
        if (!takesValue && value)
            return fail("l'opzione " + name + " non vuole valori");

        if (name == "--help" || name == "-h") {
            parsed.help = true;
        } else if (name == "--signature") {
            parsed.signature = true;
        } else if (name == "--records" || name == "--analyse") {
            // An empty name can come from "--records=" or from an empty argument; it is refused
            // because an empty recordsFile or analyseFile is what the fields hold when the option
            // was not given.
            if (value->empty())
                return fail("l'opzione " + name + " vuole il nome di un file");
            (name == "--records" ? parsed.recordsFile : parsed.analyseFile) = *value;
        } else if (name == "--csv") {
            options.csv = true;
        } else if (name == "--all-levels") {
            // The default levels are already in the list, and without the clear they would be
            // played twice.
            options.levels.clear();
            for (const Level& level : levels())
                options.levels.push_back(level.number);
        } else if (name == "--level") {
            auto level = levelNumber(*value);
            if (!level)
                return fail("livello non valido: '" + *value + "' (da 1 a 8)");
            options.levels = {*level};
        } else if (name == "--opponent") {
            options.allLevelOpponents = false;
            // "level:all" is tested before the general "level:" prefix, since its tail "all" is no
            // number and would end in the complaint. For "level:3" the six characters of the
            // prefix are dropped and levelNumber reads "3"; "level:9" gives nothing and falls
            // through to the error.
            if (*value == "random") {
                options.opponents = {{Opponent::Kind::Random, 0}};
            } else if (*value == "nearest") {
                options.opponents = {{Opponent::Kind::Nearest, 0}};
            } else if (*value == "level:all") {
                options.opponents = allLevels();
                options.allLevelOpponents = true;
            } else if (auto level
                = value->rfind("level:", 0) == 0 ? levelNumber(value->substr(6)) : std::nullopt) {
                options.opponents = {{Opponent::Kind::Level, *level}};
            } else {
                return fail("avversario non valido: '" + *value
                    + "' (random, nearest, level:N o level:all)");
            }
        } else if (name == "--matches") {
            auto matches = wholeNumber(*value);
            if (!matches || *matches < 1 || *matches > kMostMatches)
                return fail("numero di partite non valido: '" + *value + "' (da 1 a 1000000)");
            options.matches = static_cast<int>(*matches);
        } else if (name == "--opener") {
            if (*value == "player")
                options.opener = Opener::Player;
            else if (*value == "computer")
                options.opener = Opener::Computer;
            else if (*value == "alternate")
                options.opener = Opener::Alternate;
            else
                return fail("valore non valido per --opener: '" + *value
                    + "' (player, computer o alternate)");
        } else if (name == "--threads") {
            auto threads = wholeNumber(*value);
            if (!threads || *threads < 1 || *threads > kMostThreads)
                return fail("numero di thread non valido: '" + *value + "' (da 1 a 64)");
            options.players.searchThreads = static_cast<int>(*threads);
        } else if (name == "--seed") {
            // The whole unsigned range is allowed, 0 included, so a failure can only mean that the
            // text is no number or is too large.
            auto seed = wholeNumber(*value);
            if (!seed)
                return fail("seme non valido: '" + *value
                    + "' (un numero intero da 0 a 18446744073709551615)");
            options.seed = *seed;
        } else {
            // The argument is quoted as it was typed. The index still points at it, because it
            // moves on only for the options known to take a value.
            return fail("opzione sconosciuta: '" + arguments[a] + "'");
        }
    }
    return parsed;
}

// A fixed text laid out by hand. Option names, defaults and ranges in it are not derived from the
// parser, so a change there has to be repeated here.
std::string helpText()
{
    return "Uso: travolinde-arena [OPZIONI]\n"
           "\n"
           "Fa giocare al computer di TRAVOLINDE partite intere contro un avversario che tiene\n"
           "il posto del giocatore, senza schermo e con le regole del gioco, e stampa i risultati\n"
           "di ogni coppia di livello e avversario.\n"
           "\n"
           "  --level N        il livello del computer, da 1 a 8\n"
           "  --all-levels     tutti e otto i livelli, uno dopo l'altro (senza --level e\n"
           "                   --all-levels: i livelli da 1 a 7)\n"
           "  --opponent A     l'avversario al posto del giocatore (predefinito: random):\n"
           "                     random     una lettera libera a caso\n"
           "                     nearest    la lettera libera piu' vicina alla sua ultima\n"
           "                                (la prima a caso)\n"
           "                     level:N    il livello N del computer, da 1 a 8\n"
           "                     level:all  gli otto livelli, uno dopo l'altro\n"
           "  --matches N      partite per ogni coppia, da 1 a 1000000 (predefinito: 100)\n"
           "  --opener C       chi apre la partita: player, computer o alternate\n"
           "                   (predefinito: alternate, il giocatore nelle partite dispari)\n"
           "  --seed N         il seme che rende ripetibile l'intera corsa (predefinito:\n"
           "                   preso dall'orologio e stampato nell'intestazione)\n"
           "  --threads N      i thread della ricerca di MAESTRO, da 1 a 64 (predefinito: 1,\n"
           "                   che nella stessa posizione sceglie sempre la stessa lettera;\n"
           "                   con piu' thread puo' scegliere un'altra di due lettere che\n"
           "                   valgono uguale)\n"
           "  --csv            le stesse cifre in formato CSV\n"
           "  --records FILE   aggiunge a FILE il record JSON di ogni partita giocata\n"
           "  --analyse FILE   non gioca: legge i record di FILE e misura ogni mossa contro il\n"
           "                   gioco perfetto (metri persi per livello e lato; con --csv una\n"
           "                   riga per mossa: match,turn,side,letter,best,loss). Esce con 1\n"
           "                   se ha scartato dei record\n"
           "  -h, --help       questo aiuto\n"
           "\n"
           "Le opzioni con un valore si scrivono anche --opzione=valore.\n";
}

std::string resultTables(const ArenaReport& report, const ArenaOptions& options)
{
    std::string text;
    text += " RISULTATI DEL COMPUTER                                  METRI COMPUTER   METRI "
            "AVVERSARIO\n";
    text += " LIVELLO        AVVERSARIO  PARTITE  VINTE   PARI  PERSE   MEDIA DEV.ST.     MEDIA "
            "DEV.ST.\n";
    // The widths in the pattern line up with the two heading lines above; a column changed in one
    // has to be changed in the other. Text longer than its width is not cut but pushes the rest of
    // the row to the right.
    for (const PairingResult& p : report.pairings)
        text += format(" %-14s %-10s %8d %6d %6d %6d %7.2f %7.2f   %7.2f %7.2f\n",
            levelName(p.level).c_str(), opponentName(p.opponent).c_str(), p.matches, p.wins,
            p.draws, p.losses, p.computerMean(), p.computerSpread(), p.playerMean(),
            p.playerSpread());

    if (options.allLevelOpponents) {
        text += "\n PARTITE VINTE DAL COMPUTER (%): IN RIGA IL SUO LIVELLO, IN COLONNA "
                "L'AVVERSARIO\n";
        text += " LIVELLO       ";
        for (const Opponent& opponent : options.opponents)
            text += format(" %8s", opponentName(opponent).c_str());
        text += "\n";
        // Rows follow options.levels and cells follow options.opponents, the same order as the
        // heading, so each cell is looked up by its pair rather than by its position in the
        // report.
        for (int level : options.levels) {
            text += format(" %-14s", levelName(level).c_str());
            for (const Opponent& opponent : options.opponents) {
                const PairingResult* p = findPairing(report, level, opponent);
                text += format(" %8.1f", p ? percent(p->wins, p->matches) : 0.0);
            }
            text += "\n";
        }
    }
    return text;
}

// Writes two tables, first the totals of each level 8 pairing, then the unwon matches one by one.
// The text stays empty until a level 8 pairing is met, and that emptiness serves both to write the
// first heading once and to return early when there is none.
std::string maestroTables(const ArenaReport& report)
{
    std::string text;
    for (const PairingResult& p : report.pairings) {
        if (p.level != kMaestroLevel)
            continue;
        if (text.empty())
            text += " MAESTRO: PARTITE APERTE E VINTE, PARTITE IN TUTTO E VINTE\n"
                    " AVVERSARIO   APERTE  VINTE  TUTTE  VINTE      %\n";
        text += format(" %-10s %8d %6d %6d %6d %6.1f\n", opponentName(p.opponent).c_str(), p.opened,
            p.openedWins, p.matches, p.wins, percent(p.wins, p.matches));
    }
    if (text.empty())
        return text;
    text += "\n MAESTRO: PARTITE NON VINTE E LORO VALORE ESATTO ALLA PRIMA POSIZIONE DIMOSTRATA\n"
            " (MARGINE: METRI DELL'AVVERSARIO MENO QUELLI DI MAESTRO A FINE PARTITA, CON GIOCO\n"
            " PERFETTO DI ENTRAMBI DA QUELLA POSIZIONE; NEGATIVO = GIA' PERSA, ZERO = GIA' PARI)\n"
            " AVVERSARIO  PARTITA  APRE       COMPUTER  AVVERSARIO  MARGINE  GIA' DECISA\n";
    // Counts the rows written, so that an empty second table says "(nessuna)" under its heading.
    int unwon = 0;
    for (const PairingResult& p : report.pairings)
        for (const UnwonMatch& u : p.unwon) {
            ++unwon;
            // Seen from the computer, a negative margin is a loss: totals of 120 for the player
            // and 130 for the computer give -10, and equal totals give 0, a draw.
            const int margin = u.playerTotal - u.computerTotal;
            // A loss was already lost, a draw already no better than drawn.
            const bool decided
                = u.provenMargin && (margin < 0 ? *u.provenMargin < 0 : *u.provenMargin <= 0);
            // Indexes start at 0 and are printed from 1. The temporary strings behind the c_str()
            // calls live until the end of this whole statement, so the pointers are good for the
            // length of the call.
            text += format(" %-10s %8d  %-10s %8d %11d %8s  %s\n", opponentName(p.opponent).c_str(),
                u.index + 1, u.opener == Side::Player ? "giocatore" : "computer", u.computerTotal,
                u.playerTotal, u.provenMargin ? std::to_string(*u.provenMargin).c_str() : "-",
                decided ? "si" : "NO");
        }
    if (unwon == 0)
        text += " (nessuna)\n";
    return text;
}

std::string timeTables(const ArenaReport& report)
{
    std::string text;
    text += " TEMPO PER MOSSA DEL COMPUTER (ms)\n";
    text += " LIVELLO           MOSSE    MEDIANA        P99    MASSIMO\n";
    for (const Level& row : levels()) {
        const int level = row.number;
        // The array is indexed by the level number itself, not by its place in the table. A level
        // that made no moves gets no row.
        const MoveTimes& times = report.computerTimes[level];
        if (times.count == 0)
            continue;
        // The count goes through to_string and %8s, which keeps the pattern independent of its
        // integer type.
        text += format(" %-14s %8s %10.3f %10.3f %10.3f\n", levelName(level).c_str(),
            std::to_string(times.count).c_str(), milliseconds(times.quantile(0.5)),
            milliseconds(times.quantile(0.99)), milliseconds(times.maximum));
    }
    // What the timers did not cover. With 10 s in all and 9 s of moves this leaves 1 s, shown as
    // 90.0% and 10.0%.
    const double outside = report.runSeconds - report.moveSeconds;
    // The divisor becomes 1 for a run of zero length, which avoids dividing by zero in the two
    // percentages.
    const double run = report.runSeconds > 0.0 ? report.runSeconds : 1.0;
    text += format("\n TEMPO: %.2f s in tutto, %.2f s nelle mosse dei due lati (%.1f%%), %.2f s "
                   "fuori (%.1f%%)\n",
        report.runSeconds, report.moveSeconds, 100.0 * report.moveSeconds / run, outside,
        100.0 * outside / run);
    return text;
}

std::string textReport(const ArenaReport& report, const ArenaOptions& options)
{
    std::string text = format(" TRAVOLINDE ARENA: %d partite per coppia, seme %s, apre %s\n\n",
        options.matches, std::to_string(options.seed).c_str(), openerName(options.opener).c_str());
    text += resultTables(report, options);
    text += "\n";
    // The blank line is added only with the table, so a run without level 8 leaves no gap between
    // results and times.
    if (const std::string maestro = maestroTables(report); !maestro.empty())
        text += maestro + "\n";
    text += timeTables(report);
    return text;
}

// Writes the tables one after another with a varying number of columns, so a reader must split at
// the empty lines. Those come from the newline that opens each later heading.
std::string csvReport(const ArenaReport& report, const ArenaOptions& options)
{
    std::string text
        = "livello,avversario,partite,vinte,pari,perse,vinte_pct,computer_media,computer_devst,"
          "avversario_media,avversario_devst\n";
    for (const PairingResult& p : report.pairings)
        text += format("%d,%s,%d,%d,%d,%d,%.1f,%.2f,%.2f,%.2f,%.2f\n", p.level,
            opponentName(p.opponent).c_str(), p.matches, p.wins, p.draws, p.losses,
            percent(p.wins, p.matches), p.computerMean(), p.computerSpread(), p.playerMean(),
            p.playerSpread());

    if (options.allLevelOpponents) {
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
                // The comma leads each cell because the level number has already been written at
                // the start of the row.
                text += format(",%.1f", p ? percent(p->wins, p->matches) : 0.0);
            }
            text += "\n";
        }
    }

    text += "\nlivello,mosse,mediana_ms,p99_ms,massimo_ms\n";
    for (const Level& row : levels()) {
        const int level = row.number;
        const MoveTimes& times = report.computerTimes[level];
        if (times.count == 0)
            continue;
        text += format("%d,%s,%.3f,%.3f,%.3f\n", level, std::to_string(times.count).c_str(),
            milliseconds(times.quantile(0.5)), milliseconds(times.quantile(0.99)),
            milliseconds(times.maximum));
    }

    text += "\nseme,partite_per_coppia,secondi_totali,secondi_mosse\n";
    // The seed is printed as text because it is 64 bits wide and would not match %d.
    text += format("%s,%d,%.3f,%.3f\n", std::to_string(options.seed).c_str(), options.matches,
        report.runSeconds, report.moveSeconds);
    return text;
}

} // namespace travolinde::arena
