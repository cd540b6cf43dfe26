// SPDX-License-Identifier: GPL-3.0-or-later
// Every language's catalogue read as a translator's tools read it: each text translated, its
// placeholders and its edges kept, its lines no wider than the Italian ones.

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A block of the catalogue as readCatalogue collects it. A blank plural means the text has a
// single form, and an empty msgid marks the header.
struct Entry {
    std::string msgid;
    std::string plural;
    std::vector<std::string> translations; // msgstr, or msgstr[0], msgstr[1], ...
    bool fuzzy = false;
    bool obsolete = false;
    // False as soon as the reference line names another file beside the page's.
    bool page = false; // the page's own words only, which the browser lays out
    int line = 0;
};

// The C escapes a .po file's strings use.
std::string unquote(const std::string& text)
{
    // Whatever stands before the first quote is dropped, so a whole line can be passed, keyword
    // included: msgstr[0] "ab" gives ab.
    std::string out;
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    for (std::size_t i = first + 1; i < last; ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Stepping past the backslash here keeps the character after it from being read as an
        // escape of its own: two backslashes and an n give one backslash and an n, not a line
        // break.
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'a' ? '\a' : c;
    }
    return out;
}

// Reads line by line into one open entry. A keyword line points target at the field it starts, and
// the bare quoted lines below it are appended there, so a text split over several lines comes back
// whole.
std::vector<Entry> readCatalogue(const std::string& path)
{
    std::vector<Entry> entries;
    Entry entry;
    std::string* target = nullptr;
    bool started = false;
    // Closes the open entry. Without started, repeated blank lines or a block of plain comments
    // would add empty entries. The target must be cleared too, since it may point into the
    // translations that the reset discards.
    const auto finish = [&] {
        if (started)
            entries.push_back(entry);
        entry = Entry {};
        target = nullptr;
        started = false;
    };
    std::istringstream file(travolinde::testing::readFile(path));
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (line.empty()) {
            finish();
            continue;
        }
        if (line.starts_with("#~")) {
            entry.obsolete = started = true;
            continue;
        }
        // Flags and references stand above the msgid, so they are stored before started is set.
        // This has to come ahead of the general skip of comment lines.
        if (line.starts_with("#,") && line.find("fuzzy") != std::string::npos)
            entry.fuzzy = true;
        if (line.starts_with("#:"))
            entry.page = line == "#: web/texts.json";
        if (line.starts_with("#"))
            continue;
        // A new msgid also closes an entry when no blank line separates the two. The space after
        // the keyword keeps msgid_plural from matching and splitting its own entry.
        if (line.starts_with("msgid ") && started && target != &entry.msgid)
            finish();
        if (!started)
            entry.line = number;
        started = true;
        if (line.starts_with("msgid_plural ")) {
            target = &entry.plural;
        } else if (line.starts_with("msgid ")) {
            target = &entry.msgid;
        } else if (line.starts_with("msgstr")) {
            entry.translations.emplace_back();
            // Taken again after each emplace_back, which may move the earlier strings.
            target = &entry.translations.back();
        } else if (!line.starts_with("\"")) {
            ADD_FAILURE() << path << ":" << number << ": unreadable line " << line;
            continue;
        }
        if (target)
            *target += unquote(line);
    }
    // The last entry may have no blank line after it; if it had one, this adds nothing.
    finish();
    return entries;
}

// The printf directives in order ("%d", "%s", ...), which the code fills in that order.
std::vector<std::string> directives(const std::string& text)
{
    // Flags, width, precision and l are skipped up to the conversion letter: "%-5ld m" gives
    // "%-5ld". A double percent is taken as one directive, so its second sign does not start
    // another.
    std::vector<std::string> found;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::size_t end = at + 1;
        while (end < text.size()
            && std::string("0123456789-+ #.l").find(text[end]) != std::string::npos)
            ++end;
        found.push_back(text.substr(at, end + 1 - at));
        at = end + 1;
    }
    return found;
}

std::size_t widestLine(const std::string& text)
{
    // A closing line break leaves an empty last piece of width 0, so "ab\nabcd\n" gives 4.
    std::size_t widest = 0;
    std::size_t start = 0;
    for (std::size_t end;; start = end + 1) {
        end = text.find('\n', start);
        widest = std::max(widest, (end == std::string::npos ? text.size() : end) - start);
        if (end == std::string::npos)
            return widest;
    }
}

std::string edges(const std::string& text, bool leading)
{
    // For "  Ciao\n" the leading edge is two spaces and the trailing one the line break. A text of
    // blanks alone is returned whole for either side.
    const std::string blanks = " \n";
    if (leading)
        return text.substr(0, std::min(text.find_first_not_of(blanks), text.size()));
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string::npos ? text : text.substr(last + 1);
}

std::vector<std::string> languageFiles()
{
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(TRAVOLINDE_PO_DIR))
        if (item.path().extension() == ".po")
            files.push_back(item.path().string());
    return files;
}

} // namespace

TEST(Catalogue, EveryLanguageTranslatesEveryTextOfTheTemplateWithItsPlaceholdersAndEdges)
{
    const std::vector<Entry> source
        = readCatalogue(std::string(TRAVOLINDE_PO_DIR) + "/travolinde.pot");
    // A template that was not read would leave little to compare against, so the test stops here.
    ASSERT_GT(source.size(), 100u);
    // The pointers stay valid because source is const and outlives the map.
    std::map<std::string, const Entry*> template_;
    for (const Entry& entry : source)
        template_[entry.msgid] = &entry;
    const std::vector<std::string> files = languageFiles();
    // With no language found, the loop below would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::size_t found = 0;
        for (const Entry& entry : readCatalogue(file)) {
            if (entry.msgid.empty())
                continue; // the header
            SCOPED_TRACE(std::to_string(entry.line) + ": " + entry.msgid);
            EXPECT_FALSE(entry.fuzzy);
            EXPECT_FALSE(entry.obsolete);
            EXPECT_TRUE(template_.count(entry.msgid)) << "not in the template";
            found += template_.count(entry.msgid);
            ASSERT_FALSE(entry.translations.empty());
            for (std::size_t form = 0; form < entry.translations.size(); ++form) {
                const std::string& translation = entry.translations[form];
                // Form 0 is held to the singular and each later form to the plural, when there is
                // one.
                const std::string& italian
                    = form > 0 && !entry.plural.empty() ? entry.plural : entry.msgid;
                EXPECT_FALSE(translation.empty()) << "untranslated";
                EXPECT_EQ(directives(translation), directives(italian)) << translation;
                // The number of levels offered, in the paragraphs.
                EXPECT_EQ(std::count(translation.begin(), translation.end(), '#'),
                    std::count(italian.begin(), italian.end(), '#'))
                    << translation;
                // The code puts texts together: their blanks at the ends join them.
                EXPECT_EQ(edges(translation, false), edges(italian, false)) << translation;
                // Leading blanks are compared only where the Italian has some; trailing ones
                // always are.
                if (!edges(italian, true).empty()) {
                    EXPECT_EQ(edges(translation, true), edges(italian, true)) << translation;
                }
                // No wider than the Italian lines, or a usage line's 79 columns. A paragraph's
                // block is running text, laid out when shown, as is every text of the page.
                const bool block = entry.page
                    || (widestLine(italian) > 79 && italian.find('\n') != std::string::npos
                        && translation.find('\n') == std::string::npos);
                if (!block) {
                    // An Italian line of 60 still allows 79, while one of 85 without a line break
                    // allows 85.
                    EXPECT_LE(
                        widestLine(translation), std::max<std::size_t>(widestLine(italian), 79))
                        << translation;
                }
            }
        }
        // One less for the header's empty msgid, which is in the map but skipped by the loop.
        EXPECT_EQ(found, template_.size() - 1) << "texts of the template missing";
    }
}
