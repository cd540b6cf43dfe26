// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"

#include "levels/level_table.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "puzzles/day.h"

#include <algorithm>
#include <array>

namespace travolinde {

namespace {

// One row per option: its name, the name of its value (empty when it takes none), its line
// of the usage text, and what it does. A new option is one more row.
struct OptionRow {
    // Compared whole with what was typed, so it includes the leading dashes.
    std::string_view name;
    // Being empty or not also decides whether parseCommandLine looks for a value at all.
    std::string_view value;
    // An empty text keeps the row out of the usage text while the option still works, as for "-h".
    std::string_view help;
    // Gets an empty string when the option takes no value. It reports a wrong value by setting the
    // action to Fail, which stops the reading. The lambdas below must capture nothing to convert
    // to this plain function pointer.
    void (*apply)(CommandLine& line, const std::string& value);
};

// The size must follow the number of rows: one row too many does not compile, and one too few
// leaves a blank row whose apply is null. N_ keeps the texts untranslated here, because the
// language is not chosen yet when this constant is made; usageText passes them through tr.
constexpr std::array<OptionRow, 8> kOptions = {{
    {"--maestro", "", N_("aggiunge al menu il livello 8, MAESTRO, che gioca perfetto"),
        [](CommandLine& line, const std::string&) { line.options.topLevel = kMaestroLevel; }},
    {"--record", N_("FILE"), N_("aggiunge a FILE una riga JSON per ogni partita giocata"),
        [](CommandLine& line, const std::string& value) {
            // Reached by "--record=" or an empty argument. An empty recordFile means "no record"
            // to main, so without this complaint the matches would be played and silently not
            // written.
            if (value.empty()) {
                line.action = CommandLine::Action::Fail;
                line.complaint = tr("l'opzione '--record' vuole il nome di un file");
            }
            line.options.recordFile = value;
        }},
    {"--analysis", "", N_("a fine partita, i metri persi da ogni mossa sul gioco perfetto"),
        [](CommandLine& line, const std::string&) { line.options.analysis = true; }},
    {"--problema", "", N_("il problema del giorno al posto del menu"),
        [](CommandLine& line, const std::string&) { line.options.puzzle = true; }},
    {"--data", N_("AAAA-MM-GG"), N_("con --problema, il problema di quel giorno"),
        [](CommandLine& line, const std::string& value) {
            // Checked here because main dereferences the result of parseDate on this string
            // without testing it again.
            if (!puzzles::parseDate(value)) {
                line.action = CommandLine::Action::Fail;
                line.complaint = format(tr("data non valida: '%s'"), value.c_str());
            }
            line.options.puzzleDate = value;
        }},
    {"--help", "", N_("mostra questo aiuto ed esce"),
        [](CommandLine& line, const std::string&) { line.action = CommandLine::Action::Help; }},
    {"--version", "", N_("mostra la versione ed esce"),
        [](CommandLine& line, const std::string&) { line.action = CommandLine::Action::Version; }},
    // The short form most programs take, written beside --help in the usage text.
    {"-h", "", "",
        [](CommandLine& line, const std::string&) { line.action = CommandLine::Action::Help; }},
}};

// Only the exact name matches, so an abbreviation such as "--rec" is unknown. The pointer is into
// the constant table and stays valid for the whole run.
const OptionRow* findOption(std::string_view name)
{
    for (const OptionRow& row : kOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Starts from a fresh CommandLine, so the options read before the mistake are dropped with it.
CommandLine fail(std::string complaint)
{
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.complaint = std::move(complaint);
    return line;
}

} // namespace

// Arguments are read left to right and each row writes into the same line, so a repeated option
// keeps its last value: "--record a --record b" records to b.
CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const std::string& argument = arguments[a];
        // The table is asked too because "-h" lacks the two dashes yet is an option. A bare "--",
        // "-x" or "file" is in no row and ends here.
        if ((!argument.starts_with("--") || argument == "--") && !findOption(argument))
            return fail(format(tr("argomento inatteso: '%s'"), argument.c_str()));
        const std::size_t equals = argument.find('=');
        // Only the first '=' splits: "--record=a=b" gives the name "--record" and the value "a=b".
        // Without one, find returns npos and substr takes the whole argument.
        const std::string name = argument.substr(0, equals);
        const OptionRow* row = findOption(name);
        if (!row)
            return fail(format(tr("opzione sconosciuta: '%s'"), name.c_str()));
        std::string value;
        if (row->value.empty()) {
            // Tests for the sign, not for the text after it, so "--maestro=" is refused as well.
            if (equals != std::string::npos)
                return fail(format(tr("l'opzione '%s' non vuole un valore"), name.c_str()));
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (a + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like: "--record --help" names a file
            // "--help". Moving the index keeps the loop from reading it again as an option.
            value = arguments[++a];
        } else {
            return fail(format(tr("l'opzione '%s' vuole un valore"), name.c_str()));
        }
        row->apply(line, value);
        // GNU programs answer --help and --version at once, whatever follows; a wrong value
        // stops the reading too.
        if (line.action != CommandLine::Action::Play)
            return line;
    }
    return line;
}

std::string usageText()
{
    std::string text = tr("Uso: travolinde [OPZIONI]\n"
                          "Gioca a TRAVOLINDE, il gioco dei percorsi tra le lettere, contro il "
                          "computer.\n");
    text += "\n";
    for (const OptionRow& row : kOptions) {
        if (row.help.empty())
            continue;
        // The descriptions line up in one column, as in GNU programs' usage texts.
        std::string line(2, ' ');
        if (row.name == "--help")
            line.append("-h, ");
        line.append(row.name);
        if (!row.value.empty()) {
            line.push_back(' ');
            line.append(tr(row.value.data()));
        }
        // Pads to column 18, or by two spaces when the name and value are too long for that: "
        // --record FILE" has 15 characters and gets three spaces, while a line of 19 grows to 21.
        line.resize(std::max<std::size_t>(line.size() + 2, 18), ' ');
        line.append(tr(row.help.data()));
        line.push_back('\n');
        text.append(line);
    }
    text += "\n";
    text += tr("Senza opzioni il gioco offre i livelli da 1 a 7.\n");
    text += languageText();
    text += exitStatusText(kExitStatuses);
    return text;
}

std::string versionText()
{
    // TRAVOLINDE_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    return std::string("travolinde " TRAVOLINDE_VERSION "\n"
                       "Copyright (C) 2022-2026 Travolinde Team.\n")
        + licenceText();
}

} // namespace travolinde
