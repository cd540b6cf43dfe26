// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/options.h"

#include "platform/exit_status.h"
#include "platform/messages.h"

#include <charconv>
#include <functional>

namespace travolinde::server {

namespace {

// Accepts text only if all of it is a decimal number within low and high, both included. Empty
// text, "80a", "+5" and a number too big for long long all fail. On failure value may still have
// changed: 70000 tested against 65535 is written there before the range test refuses it.
bool wholeNumber(const std::string& text, long long low, long long high, long long& value)
{
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && at == end && value >= low && value <= high;
}

} // namespace

// Reads the arguments, without the program's name, from left to right and stops at the first
// error. A failed number check still lets its branch store the number, so a caller must look at
// error before using any other field. Help and version only set flags, and a wrong option after
// --help is therefore still reported.
CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool inlineValue = false;
        if (name.starts_with("--") && name.find('=') != std::string::npos) {
            value = name.substr(name.find('=') + 1);
            name = name.substr(0, name.find('='));
            inlineValue = true;
        }
        // Every option below that reads value must be named here too. One left out would get an
        // empty value when written with a space, and be refused when written with '='.
        const bool takesValue = name == "--port" || name == "--bind" || name == "--store"
            || name == "--site" || name == "--allow-origin" || name == "--abandon-days"
            || name == "--rate" || name == "--max-connections" || name == "--claim-days"
            || name == "--presence-grace";
        if (takesValue && !inlineValue) {
            if (i + 1 >= arguments.size()) {
                line.error = "l'opzione " + name + " vuole un valore";
                break;
            }
            // Moving i on consumes the value, so the loop doesn't read it again as an option.
            value = arguments[++i];
        } else if (!takesValue && inlineValue) {
            line.error = "l'opzione " + name + " non vuole un valore";
            break;
        }
        long long number = 0;
        if (name == "--help" || name == "-h") {
            line.help = true;
        } else if (name == "--version") {
            line.version = true;
        } else if (name == "--export-records") {
            line.exportRecords = true;
        } else if (name == "--port") {
            // Port 0 is allowed and lets the system pick a free one, which is why main logs the
            // port asked from the server and not this field.
            if (!wholeNumber(value, 0, 65535, number))
                line.error = "porta non valida: '" + value + "' (da 0 a 65535)";
            line.server.port = static_cast<std::uint16_t>(number);
        } else if (name == "--bind") {
            line.server.bind = value;
        } else if (name == "--store") {
            if (value.empty())
                line.error = "--store vuole un file o una stringa di connessione postgresql://";
            line.store = value;
            // Tells main to keep this store and not work out or create the default folder.
            line.storeGiven = true;
        } else if (name == "--site") {
            line.server.site = value;
            line.siteGiven = true;
        } else if (name == "--allow-origin") {
            // Repeats add up here, while for the other options with a value the last one given
            // wins.
            line.server.origins.push_back(value);
        } else if (name == "--abandon-days") {
            if (!wholeNumber(value, 1, 3650, number))
                line.error = "giorni non validi: '" + value + "' (da 1 a 3650)";
            // Days become seconds: 7 gives 604800.
            line.lobby.abandonAfter = number * 24 * 3600;
        } else if (name == "--claim-days") {
            if (!wholeNumber(value, 1, 3650, number))
                line.error = "giorni non validi: '" + value + "' (da 1 a 3650)";
            line.lobby.claimAfter = number * 24 * 3600;
        } else if (name == "--presence-grace") {
            if (!wholeNumber(value, 0, 600, number))
                line.error = "secondi non validi: '" + value + "' (da 0 a 600)";
            // With 0 a seat's absence is told without a wait, but the lobby's beat doesn't drop to
            // zero: beatSeconds takes at least 1 before doubling, so it stays at 2 seconds.
            line.lobby.presenceGrace = static_cast<double>(number);
        } else if (name == "--rate") {
            if (!wholeNumber(value, 1, 100000, number))
                line.error
                    = "ritmo non valido: '" + value + "' (da 1 a 100000 messaggi al secondo)";
            line.lobby.rate = static_cast<double>(number);
            // The burst follows the rate at twice its value: --rate 50 gives a burst of 100.
            line.lobby.burst = 2.0 * static_cast<double>(number);
        } else if (name == "--max-connections") {
            if (!wholeNumber(value, 1, 1000000, number))
                line.error = "numero di connessioni non valido: '" + value + "'";
            line.server.maxConnections = static_cast<std::size_t>(number);
        } else {
            line.error = "opzione sconosciuta: '" + arguments[i] + "'";
        }
    }
    return line;
}

// Tries STATE_DIRECTORY, then XDG_STATE_HOME, then HOME, and takes only absolute paths. The result
// is empty if none will do, and main then refuses to start. Nothing is created here; main makes
// the parent folder. The lookup is passed in, so the choice can be run against any set of
// variables.
std::filesystem::path defaultStore(const std::function<const char*(const char*)>& environment)
{
    const auto variable = [&](const char* name) {
        const char* value = environment(name);
        // An unset variable comes back as null, from which a std::string can't be built; it is
        // treated like an empty one.
        return std::string(value == nullptr ? "" : value);
    };
    // Under systemd's StateDirectory= (a list split by colons): the unit's own folder, and the
    // name the package's service has always used there.
    const std::string state = variable("STATE_DIRECTORY");
    // Only the first folder of the list counts: "/a:/b" gives "/a/matches.sqlite". Without a
    // colon, find returns npos and substr keeps the whole text.
    if (!state.empty() && state.front() == '/')
        return std::filesystem::path(state.substr(0, state.find(':'))) / "matches.sqlite";
    // The user's state folder; a relative XDG_STATE_HOME is to be ignored.
    const std::string xdg = variable("XDG_STATE_HOME");
    std::filesystem::path folder;
    if (!xdg.empty() && xdg.front() == '/')
        folder = xdg;
    else if (const std::string home = variable("HOME"); !home.empty() && home.front() == '/')
        folder = std::filesystem::path(home) / ".local" / "state";
    else
        return {};
    return folder / "travolinde" / "travolinde-server.sqlite";
}

// Needs chooseLanguage to have run first, as main does, for the text to come out in the person's
// language. The defaults and limits quoted below are plain text, not read from the options, so a
// changed default must be changed here as well.
std::string helpText()
{
    static constexpr ExitStatus kStatuses[] = {
        {0,
            N_("dopo un arresto con SIGTERM o Ctrl-C, e dopo --help, --version\n"
               "e --export-records")},
        {kStartStatus, N_("se l'archivio o l'indirizzo non si possono avere")},
        {kUsageStatus, N_("per un'opzione o un valore sbagliato")},
        {kOutputErrorStatus, N_("se l'uscita standard non si puo' scrivere")},
    };
    std::string text = tr("Uso: travolinde-server [OPZIONE]...\n");
    text += tr("Il server delle partite tra due persone: serve le pagine del gioco e le partite\n"
               "su WebSocket (/ws), con /health e /metrics, su una sola porta.\n");
    text += "\n";
    text += tr("  --port N              la porta (predefinita 8080; 0 ne sceglie una libera)\n"
               "  --bind INDIRIZZO      l'indirizzo d'ascolto (predefinito 127.0.0.1)\n"
               "  --store DOVE          un file SQLite (predefinito travolinde-server.sqlite\n"
               "                        nella cartella di stato, ~/.local/state/travolinde)\n"
               "                        o una stringa postgresql://... per piu' server\n"
               "  --site CARTELLA       le pagine del gioco (predefinita: accanto al programma)\n"
               "  --allow-origin ORIG   un'origine ammessa oltre all'host della pagina\n"
               "                        (ripetibile)\n"
               "  --abandon-days N      chiude come abbandonate le partite ferme da N giorni\n"
               "                        (7)\n"
               "  --claim-days N        chi aspetta chi e' assente da N giorni puo' chiedere\n"
               "                        la vittoria (3)\n"
               "  --presence-grace S    secondi prima di dire che l'altro se n'e' andato (5)\n"
               "  --rate N              messaggi al secondo per connessione (20)\n"
               "  --max-connections N   connessioni WebSocket aperte al massimo (10000)\n"
               "  --export-records      scrive i record delle partite chiuse ed esce\n"
               "  --help                mostra questo aiuto ed esce\n"
               "  --version             mostra la versione ed esce\n");
    text += languageText();
    text += exitStatusText(kStatuses);
    return text;
}

std::string versionText()
{
    // The version is joined to its neighbours as the code is compiled, so TRAVOLINDE_VERSION must
    // be a string literal.
    return "travolinde-server " TRAVOLINDE_VERSION "\n"
           "Copyright (C) 2022-2026 Travolinde Team.\n"
        + licenceText();
}

} // namespace travolinde::server
