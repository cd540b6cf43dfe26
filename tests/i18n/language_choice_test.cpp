// SPDX-License-Identifier: GPL-3.0-or-later
// Which catalogue the locale variables pick, as a person setting them expects.

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace travolinde;

// The choice is tested through two lookups handed to pickLanguage, so no case touches the real
// environment or needs a catalogue on disk.
TEST(LanguageChoice, TheVariablesPickACatalogueOrLeaveTheItalianTexts)
{
    // One row: the variables that are set, the catalogues that exist and the language expected,
    // where an empty one means the Italian texts.
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::set<std::string> catalogues;
        const char* language;
    };
    const std::set<std::string> english {"en"};
    // In "fr:en:it", fr has no catalogue and is passed over, so en is chosen. In "it:en" the
    // search stops at it, which needs no catalogue, and the result is empty although en is there.
    // "en_GB.ISO-8859-1@euro" loses its encoding and modifier, then falls from en_GB to en, unless
    // en_GB has a catalogue of its own.
    const Case cases[] = {
        {"nothing set", {}, english, ""},
        {"LANG=C", {{"LANG", "C"}}, english, ""},
        {"LANG=POSIX", {{"LANG", "POSIX"}}, english, ""},
        {"an Italian locale", {{"LANG", "it_IT.UTF-8"}}, english, ""},
        {"an English locale", {{"LANG", "en_US.UTF-8"}}, english, "en"},
        {"a British one with a modifier", {{"LANG", "en_GB.ISO-8859-1@euro"}}, english, "en"},
        {"a country's own catalogue first", {{"LANG", "en_GB.UTF-8"}}, {"en", "en_GB"}, "en_GB"},
        {"a language without a catalogue", {{"LANG", "fr_FR.UTF-8"}}, english, ""},
        {"LANGUAGE alone", {{"LANGUAGE", "en"}}, english, "en"},
        {"LANGUAGE over LANG", {{"LANGUAGE", "en"}, {"LANG", "it_IT.UTF-8"}}, english, "en"},
        {"LANGUAGE's list in order", {{"LANGUAGE", "fr:en:it"}, {"LANG", "de_DE.UTF-8"}}, english,
            "en"},
        {"Italian first in LANGUAGE", {{"LANGUAGE", "it:en"}, {"LANG", "en_US.UTF-8"}}, english,
            ""},
        {"LANGUAGE without a catalogue falls to the locale",
            {{"LANGUAGE", "fr"}, {"LANG", "en_US.UTF-8"}}, english, "en"},
        // C asks for the programs' own texts, LANGUAGE notwithstanding, as gettext does.
        {"LANG=C over LANGUAGE", {{"LANGUAGE", "en"}, {"LANG", "C"}}, english, ""},
        {"LC_ALL=C over LANGUAGE and LANG",
            {{"LANGUAGE", "en"}, {"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, english, ""},
        // C.UTF-8 is many systems' default for its characters: LANGUAGE still counts.
        {"LANGUAGE beside C.UTF-8", {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, english, "en"},
        {"C.UTF-8 alone", {{"LANG", "C.UTF-8"}}, english, ""},
        {"LC_ALL over LC_MESSAGES and LANG",
            {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "it_IT.UTF-8"}},
            english, "en"},
        {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "it_IT.UTF-8"}},
            english, "en"},
        {"an Italian LC_MESSAGES over an English LANG",
            {{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "en_US.UTF-8"}}, english, ""},
        {"empty variables count as unset", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, english,
            "en"},
        {"no catalogue installed", {{"LANG", "en_US.UTF-8"}}, {}, ""},
    };
    for (const Case& c : cases) {
        // Answers as getenv does: null for a variable that is not set, but an empty string for one
        // set to nothing, so the row with an empty LC_ALL really tests that difference. The
        // pointer stays good because the row's map outlives the call.
        const auto variable = [&c](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        // Names must match exactly: a set holding only "en" says no to "en_GB".
        const auto available
            = [&c](const std::string& language) { return c.catalogues.count(language) > 0; };
        // Not fatal, so one run reports every row that fails, each by its description.
        EXPECT_EQ(pickLanguage(variable, available), c.language) << c.what;
    }
}
