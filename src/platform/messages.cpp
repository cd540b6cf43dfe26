// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messages.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <clocale>
#include <cstdlib>

// The C library's gettext where it has one. The Windows build has none: it shows the Italian
// texts.
#if !defined(_WIN32) && defined(__has_include)
#if __has_include(<libintl.h>)
#include <libintl.h>
#define TRAVOLINDE_GETTEXT 1
#endif
#endif

#ifdef __linux__
#include <unistd.h>
#endif

namespace travolinde {

namespace {

constexpr const char* kDomain = "travolinde";

// Set once at start-up, before any thread starts; read-only afterwards.
bool catalogueInUse = false;

// The locale that asks for the programs' own texts. C.UTF-8 is not it: many systems set it
// by default, for its characters, and gettext reads LANGUAGE beside it.
bool isCLocale(std::string_view name)
{
    return name == "C" || name == "POSIX";
}

std::vector<std::string> splitList(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(':'), list.size());
        if (end > 0)
            names.emplace_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return names;
}

// The folder the running program was started from, when the system says.
std::filesystem::path programFolder()
{
#ifdef __linux__
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
#endif
    return {};
}

std::vector<std::string> catalogueFolders(const std::string& fallback)
{
    std::vector<std::string> folders;
    const std::filesystem::path program = programFolder();
    if (!program.empty()) {
        // A build tree keeps its catalogues beside the programs; an installed program finds
        // them under its own prefix, wherever that was moved.
        folders.push_back((program / "locale").string());
        folders.push_back((program.parent_path() / "share" / "locale").string());
    }
#ifdef TRAVOLINDE_LOCALEDIR
    folders.emplace_back(TRAVOLINDE_LOCALEDIR);
#endif
    if (!fallback.empty())
        folders.push_back(fallback);
    return folders;
}

} // namespace

const char* tr(const char* text)
{
#ifdef TRAVOLINDE_GETTEXT
    if (catalogueInUse)
        return dgettext(kDomain, text);
#endif
    return text;
}

const char* trn(const char* one, const char* many, unsigned long n)
{
#ifdef TRAVOLINDE_GETTEXT
    if (catalogueInUse)
        return dngettext(kDomain, one, many, n);
#endif
    return n == 1 ? one : many;
}

bool translated()
{
    return catalogueInUse;
}

std::string pickLanguage(const std::function<const char*(const char*)>& variable,
    const std::function<bool(const std::string&)>& available)
{
    const auto read = [&variable](const char* name) {
        const char* value = variable(name);
        return std::string(value ? value : "");
    };
    std::string locale = read("LC_ALL");
    if (locale.empty())
        locale = read("LC_MESSAGES");
    if (locale.empty())
        locale = read("LANG");
    // C and POSIX ask for the program's own texts, LANGUAGE notwithstanding, as gettext does:
    // a script that sets LANG=C reads what it always read. With no locale set at all
    // LANGUAGE still counts: it is how a person names a language without a locale for it.
    if (isCLocale(locale))
        return "";
    std::vector<std::string> names = splitList(read("LANGUAGE"));
    if (!locale.empty())
        names.push_back(locale);
    for (const std::string& name : names) {
        if (isCLocale(name))
            continue;
        const std::string whole = name.substr(0, name.find_first_of(".@"));
        const std::string language = whole.substr(0, whole.find('_'));
        if (language == "it")
            return "";
        if (!whole.empty() && available(whole))
            return whole;
        if (!language.empty() && language != whole && available(language))
            return language;
    }
    return "";
}

bool catalogueExists(const std::string& directory, const std::string& language)
{
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(directory) / language / "LC_MESSAGES" / "travolinde.mo", error);
}

bool useCatalogue(const std::string& language, const std::string& directory)
{
    catalogueInUse = false;
    if (language.empty())
        return true;
#ifdef TRAVOLINDE_GETTEXT
    if (!catalogueExists(directory, language) || !bindtextdomain(kDomain, directory.c_str()))
        return false;
    bind_textdomain_codeset(kDomain, "UTF-8");
    // gettext reads the language from LANGUAGE, which it ignores under the C locale; the
    // person's own locale may not be installed, and C.UTF-8 always is. Only the messages'
    // category changes: numbers, times and characters stay as they were.
    if (!std::setlocale(LC_MESSAGES, "C.UTF-8") && !std::setlocale(LC_MESSAGES, "C.utf8"))
        std::setlocale(LC_MESSAGES, "");
    setenv("LANGUAGE", language.c_str(), 1);
    // A loaded catalogue answers the empty text with its header.
    const char* header = dgettext(kDomain, "");
    catalogueInUse = header != nullptr && *header != '\0';
    return catalogueInUse;
#else
    (void)directory;
    return false;
#endif
}

std::string languageText()
{
    return std::string("\n")
        + tr("La lingua dei testi e' la prima tra quelle chieste da LANGUAGE, LC_ALL,\n"
             "LC_MESSAGES e LANG che abbia una traduzione; senza, o con la localizzazione C,\n"
             "e' l'italiano.\n");
}

std::string licenceText()
{
    return tr("Licenza GPL-3.0-or-later: GNU GPL versione 3 o successiva\n"
              "<https://www.gnu.org/licenses/gpl-3.0.html>, il testo nel file COPYING.\n"
              "Questo e' software libero: lo si puo' cambiare e ridistribuire.\n"
              "Non c'e' ALCUNA GARANZIA, nei limiti permessi dalla legge.\n"
              "Scritto da Travolinde Team.\n");
}

void chooseLanguage(const std::string& fallback)
{
    const std::vector<std::string> folders = catalogueFolders(fallback);
    const auto holder = [&folders](const std::string& language) -> const std::string* {
        for (const std::string& folder : folders)
            if (catalogueExists(folder, language))
                return &folder;
        return nullptr;
    };
    const std::string language = pickLanguage([](const char* name) { return std::getenv(name); },
        [&holder](const std::string& language) { return holder(language) != nullptr; });
    if (const std::string* folder = language.empty() ? nullptr : holder(language))
        useCatalogue(language, *folder);
}

} // namespace travolinde
