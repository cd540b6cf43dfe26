// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/command_line.h"

#include "levels/level_table.h"
#include "platform/format.h"
#include "platform/messages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace travolinde::arena {

namespace {

// Turns the arena's argument list into a ParsedArguments and builds the help and version texts. A
// constant table drives both: parseArguments finds an argument's row by name, fetches a value if
// the row wants one and calls the row's function, which writes into the ParsedArguments and
// returns a complaint or an empty string. The first complaint ends the reading and reaches the
// caller in the error field. helpText walks the same table, so one row both parses an option and
// documents it.
constexpr int kMostMatches = 1000000;
// Both limits are also spelled out in figures in the help rows and the complaints below, so a
// change here must be repeated in those strings.
constexpr int kMostThreads = 64;

// The range is checked before the cast to int, so a number too large for an int is refused instead
// of being cut down to some valid level.
std::optional<int> levelNumber(std::string_view text)
{
    auto value = wholeNumber(text);
    if (!value || *value < 1 || *value > kMaestroLevel)
        return std::nullopt;
    return static_cast<int>(*value);
}

// Reads the level table in its own order, so --all-levels and level:all follow the table and not a
// count kept here.
std::vector<int> allLevels()
{
    std::vector<int> numbers;
    for (const Level& level : levels())
        numbers.push_back(level.number);
    return numbers;
}

std::vector<Opponent> levelOpponents(const std::vector<int>& numbers)
{
    std::vector<Opponent> opponents;
    for (int level : numbers)
        opponents.push_back({Opponent::Kind::Level, level});
    return opponents;
}

// The complaint for a wrong value, or an empty string.
using Apply = std::string (*)(ParsedArguments& parsed, const std::string& value);

// One row per option: its name, the name of its value (empty when it takes none), its lines
// of the help text, and what it does. A new option is one more row.
struct OptionRow {
    std::string_view name;
    // Empty makes parseArguments refuse "--name=value" and leave the next argument alone.
    std::string_view value;
    // Each newline starts a further aligned line in helpText; an empty text keeps the row out of
    // the help, as for -h.
    std::string_view help;
    // A plain function pointer: a lambda used in the table can capture nothing and must work
    // through `parsed`.
    Apply apply;
};

// Replaces the whole list, the default one included, so the last of several --level options holds.
std::string setLevels(ParsedArguments& parsed, const std::string& value)
{
    std::vector<int> numbers = levelList(value);
    // levelList signals a malformed text by an empty list, which no valid text produces.
    if (numbers.empty())
        return format(
            tr("livelli non validi: '%s' (da 1 a 8, per esempio 5, 1-7 o 1,3,8)"), value.c_str());
    parsed.options.levels = std::move(numbers);
    // Lets main tell a chosen list from the default one, even when both name the same levels;
    // --signature covers all levels only when this is false.
    parsed.levelsChosen = true;
    return {};
}

// Each accepted value replaces the opponents set by an earlier --opponent.
std::string setOpponents(ParsedArguments& parsed, const std::string& value)
{
    ArenaOptions& options = parsed.options;
    // Cleared first, so that "level:1-7" followed by a later "random" does not leave the flag set.
    options.levelOpponents = false;
    if (value == "random") {
        options.opponents = {{Opponent::Kind::Random, 0}};
        return {};
    }
    if (value == "nearest") {
        options.opponents = {{Opponent::Kind::Nearest, 0}};
        return {};
    }
    // Stays empty for an unknown word as well as for a bad list, so both end in the same
    // complaint.
    std::vector<int> numbers;
    // Tested before the general prefix, because "level:all" also starts with "level:" and
    // levelList would refuse "all". For "level:1,3,8" the six characters of the prefix are cut and
    // "1,3,8" is handed on.
    if (value == "level:all")
        numbers = allLevels();
    else if (value.starts_with("level:"))
        numbers = levelList(std::string_view(value).substr(6));
    if (numbers.empty())
        return format(tr("avversario non valido: '%s' (random, nearest, level:N con N da 1 a 8, un "
                         "elenco come level:1-7 o level:all)"),
            value.c_str());
    options.opponents = levelOpponents(numbers);
    // A single level leaves this false: "level:5" does not set it, "level:1-7" does.
    options.levelOpponents = numbers.size() > 1;
    return {};
}

// Stores the name without opening the file. An empty value, as from "--records=", has to be
// refused because main takes an empty name to mean that the option was not given.
std::string setFile(std::string& file, std::string_view option, const std::string& value)
{
    if (value.empty())
        return format(tr("l'opzione '%s' vuole il nome di un file"), std::string(option).c_str());
    file = value;
    return {};
}

// "S" or "start:S", S seconds from 0 to 600 written as a plain decimal number.
std::optional<ThinkTime> thinkTime(std::string_view text)
{
    constexpr double kMostThinkSeconds = 600.0;
    ThinkTime think;
    // The prefix is removed before the number is read: "start:2.5" sets startOnly and leaves
    // "2.5".
    if (text.starts_with("start:")) {
        think.startOnly = true;
        text.remove_prefix(6);
    }
    // from_chars accepts a leading minus, and the check below has only an upper bound, so "-5"
    // must be stopped here.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    // from_chars ignores the locale, so the decimal sign is a point. The fixed format reads no
    // exponent: "1e2" stops after "1" and fails the test that the whole text was used.
    auto [end, error] = std::from_chars(
        text.data(), text.data() + text.size(), think.seconds, std::chars_format::fixed);
    // The negated comparison also refuses NaN, which from_chars can read from "nan" and which a
    // plain `>` would let through.
    if (error != std::errc() || end != text.data() + text.size()
        || !(think.seconds <= kMostThinkSeconds))
        return std::nullopt;
    return think;
}

// The order of the rows is the order of the help text. The array size must equal the number of
// rows: one row too many does not compile, while a larger size would leave blank rows with no
// function to call.
const std::array<OptionRow, 16> kOptions = {{
    {"--level", N_("LIVELLI"),
        N_("i livelli del computer, da 1 a 8: uno, un intervallo o un\n"
           "elenco (5, 1-7, 1,3,8); senza --level e --all-levels: 1-7"),
        setLevels},
    {"--all-levels", "", N_("tutti e otto i livelli, uno dopo l'altro"),
        [](ParsedArguments& parsed, const std::string&) {
            // Writes the same two fields as setLevels, so of --level and --all-levels the later
            // one holds.
            parsed.options.levels = allLevels();
            parsed.levelsChosen = true;
            return std::string();
        }},
    {"--opponent", "A",
        N_("l'avversario al posto del giocatore (predefinito: random):\n"
           "  random     una lettera libera a caso\n"
           "  nearest    la lettera libera piu' vicina alla sua ultima\n"
           "             (la prima a caso)\n"
           "  level:N    il livello N del computer, da 1 a 8; anche un\n"
           "             intervallo o un elenco (level:1-7, level:1,3,8)\n"
           "  level:all  gli otto livelli, uno dopo l'altro"),
        setOpponents},
    {"--matches", "N", N_("partite per ogni coppia, da 1 a 1000000 (predefinito: 100)"),
        [](ParsedArguments& parsed, const std::string& value) {
            auto matches = wholeNumber(value);
            if (!matches || *matches < 1 || *matches > kMostMatches)
                return format(
                    tr("numero di partite non valido: '%s' (da 1 a 1000000)"), value.c_str());
            parsed.options.matches = static_cast<int>(*matches);
            return std::string();
        }},
    {"--opener", "C",
        N_("chi apre la partita: player, computer o alternate\n"
           "(predefinito: alternate, il giocatore nelle partite dispari)"),
        [](ParsedArguments& parsed, const std::string& value) {
            if (value == "player")
                parsed.options.opener = Opener::Player;
            else if (value == "computer")
                parsed.options.opener = Opener::Computer;
            else if (value == "alternate")
                parsed.options.opener = Opener::Alternate;
            else
                return format(
                    tr("valore non valido per --opener: '%s' (player, computer o alternate)"),
                    value.c_str());
            return std::string();
        }},
    {"--seed", "N",
        N_("il seme che rende ripetibile l'intera corsa (predefinito:\n"
           "preso dall'orologio e stampato nell'intestazione)"),
        [](ParsedArguments& parsed, const std::string& value) {
            // Zero is a valid seed, so there is no range check beyond what wholeNumber can read.
            auto seed = wholeNumber(value);
            if (!seed)
                return format(
                    tr("seme non valido: '%s' (un numero intero da 0 a 18446744073709551615)"),
                    value.c_str());
            parsed.options.seed = *seed;
            return std::string();
        }},
    {"--threads", "N",
        N_("i thread di MAESTRO, da 1 a 64 (predefinito: 1, che nella\n"
           "stessa posizione sceglie sempre la stessa lettera; con piu'\n"
           "thread puo' sceglierne un'altra di due che valgono uguale)"),
        [](ParsedArguments& parsed, const std::string& value) {
            auto threads = wholeNumber(value);
            if (!threads || *threads < 1 || *threads > kMostThreads)
                return format(tr("numero di thread non valido: '%s' (da 1 a 64)"), value.c_str());
            parsed.options.players.searchThreads = static_cast<int>(*threads);
            return std::string();
        }},
    {"--think", "S",
        N_("l'avversario impiega S secondi per ogni sua lettera\n"
           "(start:S: solo per la lettera iniziale), e intanto MAESTRO\n"
           "pensa come mentre il giocatore riflette (predefinito: 0)"),
        [](ParsedArguments& parsed, const std::string& value) {
            const auto think = thinkTime(value);
            if (!think)
                return format(tr("tempo di riflessione non valido: '%s' (secondi da 0 a 600, o "
                                 "start:SECONDI)"),
                    value.c_str());
            // Zero seconds is accepted too; it turns ponder off below and so undoes an earlier
            // "--think 5".
            parsed.options.think = *think;
            // MAESTRO thinks on the opponent's time, as it does on a person's.
            parsed.options.players.ponder = think->seconds > 0.0;
            return std::string();
        }},
    {"--csv", "", N_("le stesse cifre in formato CSV"),
        [](ParsedArguments& parsed, const std::string&) {
            parsed.options.csv = true;
            return std::string();
        }},
    {"--records", N_("FILE"), N_("aggiunge a FILE il record JSON di ogni partita giocata"),
        [](ParsedArguments& parsed, const std::string& value) {
            return setFile(parsed.recordsFile, "--records", value);
        }},
    {"--ratings", N_("FILE"),
        N_("scrive in FILE, intero, il punteggio di ogni livello:\n"
           "un adattamento di Bradley-Terry delle partite tra\n"
           "livelli, con il suo errore"),
        [](ParsedArguments& parsed, const std::string& value) {
            return setFile(parsed.ratingsFile, "--ratings", value);
        }},
    {"--analyse", N_("FILE"),
        N_("non gioca: legge i record di FILE e misura ogni mossa contro\n"
           "il gioco perfetto (metri persi per livello e lato; con --csv\n"
           "una riga per mossa: match,turn,side,letter,best,loss). Esce\n"
           "con 1 se ha scartato dei record"),
        [](ParsedArguments& parsed, const std::string& value) {
            return setFile(parsed.analyseFile, "--analyse", value);
        }},
    {"--signature", "",
        N_("non gioca: stampa la firma del comportamento di ogni livello\n"
           "(quelli di --level, se dato; altrimenti da 1 a 8) e la firma\n"
           "di tutti insieme"),
        [](ParsedArguments& parsed, const std::string&) {
            parsed.signature = true;
            return std::string();
        }},
    {"--help", "", N_("questo aiuto"),
        [](ParsedArguments& parsed, const std::string&) {
            parsed.help = true;
            return std::string();
        }},
    {"--version", "", N_("mostra la versione ed esce"),
        [](ParsedArguments& parsed, const std::string&) {
            parsed.version = true;
            return std::string();
        }},
    {"-h", "", "",
        [](ParsedArguments& parsed, const std::string&) {
            parsed.help = true;
            return std::string();
        }},
}};

// Compares whole names, so a shortened "--match" finds nothing and gives null. The pointer leads
// into the constant table and stays valid after the call.
const OptionRow* findOption(std::string_view name)
{
    for (const OptionRow& row : kOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

} // namespace

// Takes one item at a time off the front of `text`; the first bad item throws away all that was
// read. The order is kept as written, not sorted: "8,1-3" gives 8, 1, 2, 3.
std::vector<int> levelList(std::string_view text)
{
    std::vector<int> numbers;
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma, `comma` is npos and substr takes all the remaining text; the cut at the
        // dash works the same way.
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = levelNumber(item.substr(0, dash));
        // A single number becomes a range from itself to itself, so "5" passes through the loop
        // below once.
        const auto last
            = dash == std::string_view::npos ? first : levelNumber(item.substr(dash + 1));
        // A range must not run backwards: "7-1" is refused, "3-3" is accepted.
        if (!first || !last || *last < *first)
            return {};
        for (int level = *first; level <= *last; ++level) {
            // A repeated level refuses the whole list: "1-3,2" fails at the second 2.
            if (std::find(numbers.begin(), numbers.end(), level) != numbers.end())
                return {};
            numbers.push_back(level);
        }
        // Comes after the item is stored, so that the last one counts, and before the cut below,
        // which needs a real comma position.
        if (comma == std::string_view::npos)
            return numbers;
        text.remove_prefix(comma + 1);
    }
}

// Sets the defaults, then applies the arguments from left to right, later ones overwriting earlier
// ones. On an error the settings already read stay in the result, so the caller must look at
// `error` before using anything else.
ParsedArguments parseArguments(const std::vector<std::string>& arguments, std::uint64_t clockSeed)
{
    ParsedArguments parsed;
    ArenaOptions& options = parsed.options;
    options.seed = clockSeed;
    // A default Opponent is of kind Random, which is the default the help text names.
    options.opponents = {Opponent {}};
    // MAESTRO takes seconds a match: a run without --level or --all-levels leaves it out.
    for (const Level& level : levelsUpTo(kUsualTopLevel))
        options.levels.push_back(level.number);

    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const std::string& argument = arguments[a];
        // Only long options are split, at the first "=": "--records=a=b" gives the value "a=b",
        // while "-h=x" is looked up whole and is unknown.
        const std::size_t equals
            = argument.starts_with("--") ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const OptionRow* row = findOption(name);
        if (!row) {
            parsed.error = format(tr("opzione sconosciuta: '%s'"), argument.c_str());
            return parsed;
        }
        std::string value;
        if (row->value.empty()) {
            if (equals != std::string::npos) {
                parsed.error = format(tr("l'opzione '%s' non vuole un valore"), name.c_str());
                return parsed;
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (a + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like: "--records --csv" names a file
            // "--csv". Advancing `a` here keeps the loop from reading the value again as an
            // option.
            value = arguments[++a];
        } else {
            parsed.error = format(tr("l'opzione '%s' vuole un valore"), name.c_str());
            return parsed;
        }
        parsed.error = row->apply(parsed, value);
        if (!parsed.error.empty())
            return parsed;
    }
    return parsed;
}

// The table's texts go through tr at each call, so the language has to be chosen before this runs,
// as main does.
std::string helpText()
{
    std::string text = tr("Uso: travolinde-arena [OPZIONI]\n");
    text += "\n";
    text += tr("Fa giocare al computer di TRAVOLINDE partite intere contro un avversario\n"
               "che tiene il posto del giocatore, senza schermo e con le regole del gioco,\n"
               "e stampa i risultati di ogni coppia di livello e avversario.\n");
    text += "\n";
    constexpr std::size_t kColumn = 19;
    for (const OptionRow& row : kOptions) {
        if (row.help.empty())
            continue;
        // The descriptions line up in one column; -h is written beside --help.
        std::string line(2, ' ');
        if (row.name == "--help")
            line.append("-h, ");
        line.append(row.name);
        if (!row.value.empty()) {
            line.push_back(' ');
            // data() passes a bare C string, which works because the table's texts are literals
            // ending in a NUL; a view cut out of a longer text would not do.
            line.append(tr(row.value.data()));
        }
        std::string_view help = tr(row.help.data());
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            // Pads to the column, but by at least one space when the option is already that wide.
            // "  --matches N" has 13 characters and grows to 19; a further line starts empty and
            // becomes 19 spaces.
            line.resize(std::max(line.size() + 1, kColumn), ' ');
            line.append(help.substr(0, end));
            text += line + "\n";
            line.clear();
            // Drops the printed line together with its newline; the last line has none, so
            // everything goes and the loop ends.
            help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        }
    }
    text += "\n";
    text += tr("Le opzioni con un valore si scrivono anche --opzione=valore.\n");
    text += languageText();
    text += exitStatusText(kExitStatuses);
    return text;
}

std::string versionText()
{
    // TRAVOLINDE_VERSION is joined to its neighbours as adjacent literals, so it must itself be a
    // string literal.
    return std::string("travolinde-arena " TRAVOLINDE_VERSION "\n"
                       "Copyright (C) 2022-2026 Travolinde Team.\n")
        + licenceText();
}

} // namespace travolinde::arena
