#include "app/options.h"

#include "levels/level_table.h"

#include <algorithm>
#include <array>

namespace travolinde {

namespace {

// One row per option: its name, the name of its value (empty when it takes none), its line
// of the usage text, and what it does. A new option is one more row.
struct OptionRow {
    std::string_view name;
    std::string_view value;
    std::string_view help;
    void (*apply)(CommandLine& line, const std::string& value);
};

constexpr std::array<OptionRow, 6> kOptions = {{
    {"--maestro", "", "aggiunge al menu il livello 8, MAESTRO, che gioca in modo perfetto",
        [](CommandLine& line, const std::string&) { line.options.topLevel = kMaestroLevel; }},
    {"--record", "FILE", "aggiunge a FILE una riga JSON per ogni partita giocata",
        [](CommandLine& line, const std::string& value) {
            if (value.empty()) {
                line.action = CommandLine::Action::Fail;
                line.complaint = "l'opzione '--record' vuole il nome di un file";
            }
            line.options.recordFile = value;
        }},
    {"--analysis", "",
        "a fine partita mostra i metri persi da ogni mossa rispetto al gioco perfetto",
        [](CommandLine& line, const std::string&) { line.options.analysis = true; }},
    {"--help", "", "mostra questo aiuto ed esce",
        [](CommandLine& line, const std::string&) { line.action = CommandLine::Action::Help; }},
    {"--version", "", "mostra la versione ed esce",
        [](CommandLine& line, const std::string&) { line.action = CommandLine::Action::Version; }},
    // The short form most programs take, written beside --help in the usage text.
    {"-h", "", "",
        [](CommandLine& line, const std::string&) { line.action = CommandLine::Action::Help; }},
}};

const OptionRow* findOption(std::string_view name)
{
    for (const OptionRow& row : kOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

CommandLine fail(std::string complaint)
{
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.complaint = std::move(complaint);
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const std::string& argument = arguments[a];
        if ((!argument.starts_with("--") || argument == "--") && !findOption(argument))
            return fail("argomento inatteso: '" + argument + "'");
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionRow* row = findOption(name);
        if (!row)
            return fail("opzione sconosciuta: '" + name + "'");
        std::string value;
        if (row->value.empty()) {
            if (equals != std::string::npos)
                return fail("l'opzione '" + name + "' non vuole un valore");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (a + 1 < arguments.size()) {
            value = arguments[++a];
        } else {
            return fail("l'opzione '" + name + "' vuole un valore");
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
    std::string text = "Uso: travolinde [OPZIONI]\n"
                       "Gioca a TRAVOLINDE, il gioco dei percorsi tra le lettere, contro il "
                       "computer.\n\n";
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
            line.append(row.value);
        }
        line.resize(std::max<std::size_t>(line.size() + 2, 18), ' ');
        line.append(row.help);
        line.push_back('\n');
        text.append(line);
    }
    text += "\nSenza opzioni il gioco offre i livelli da 1 a 7.\n";
    text += exitStatusText(kExitStatuses);
    return text;
}

std::string versionText()
{
    return "travolinde " TRAVOLINDE_VERSION "\n"
           "Copyright (C) 2022-2026 Travolinde Team.\n"
           "Tutti i diritti riservati: gli autori non hanno ancora scelto una licenza.\n"
           "Scritto da Travolinde Team.\n";
}

} // namespace travolinde
