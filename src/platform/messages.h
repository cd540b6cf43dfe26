// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The programs' texts are written in Italian, the catalogue's source language, and looked up
// in the language the person's locale asks for (GNU gettext's catalogues, domain "travolinde").
// With no catalogue in use every lookup gives the Italian text back unchanged.

#include <functional>
#include <string>

namespace travolinde {

// Marks a text for the catalogue where it is written down; tr() translates it where it is
// shown.
constexpr const char* N_(const char* text)
{
    return text;
}

// The text in the chosen language: its translation, or itself.
const char* tr(const char* text);
// The same for a text that varies with a count `n`; `one` and `many` are the Italian forms.
const char* trn(const char* one, const char* many, unsigned long n);

// Whether a translation is in use (the Italian texts are shown as they are written).
bool translated();

// The language the locale variables ask for, as gettext reads them: LANGUAGE's list first
// (unless the locale is C or POSIX, which asks for the programs' own texts), then LC_ALL,
// LC_MESSAGES and LANG. Each name is tried whole ("en_GB") and as its language ("en"); the
// first that `available` has a catalogue for wins, and Italian, the source, stops the search.
// "" means Italian. `variable` reads the environment (null for an unset variable).
std::string pickLanguage(const std::function<const char*(const char*)>& variable,
    const std::function<bool(const std::string&)>& available);

// Whether `directory` (laid out as share/locale) holds a catalogue of `language`.
bool catalogueExists(const std::string& directory, const std::string& language);

// Makes the catalogue of `language` under `directory` the one tr() reads ("" for Italian).
// False, and Italian, when the system's gettext cannot load it.
bool useCatalogue(const std::string& language, const std::string& directory);

// The usage texts' lines on how the language is chosen, after a blank line.
std::string languageText();

// The --version texts' lines on the licence and the authors, after the copyright line.
std::string licenceText();

// At start-up, before any text is made: the language the environment asks for, from the
// catalogues beside the program (a build tree), under its install prefix, or `fallback`.
void chooseLanguage(const std::string& fallback = "");

} // namespace travolinde
