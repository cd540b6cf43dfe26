// SPDX-License-Identifier: GPL-3.0-or-later
// The page's copy of the terminal's composed screens in each language: web/texts.<language>.json
// holds the help pages, the information and the who-starts screen exactly as the terminal
// writes them with that language's catalogue, as web/texts.json holds the Italian ones. The
// other texts of the page come from the catalogue itself.
//
// After a change of those screens or of their translations, or for a new language's file:
//   TRAVOLINDE_WRITE_PAGE_SCREENS=1 build/dev/tests/page_screens_test
// writes the files again from the build's catalogues; check the difference and commit it.

#include "app/text_screens.h"
#include "app/who_starts.h"
#include "levels/level_table.h"
#include "platform/messages.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace travolinde;

namespace {

using travolinde::testing::jsonText;

// The file as the page reads it, laid out as web/texts.json is.
std::string screensFile()
{
    std::string out = "{\n \"help\": [";
    const char* separator = "\n  ";
    for (const std::string& page : helpScreens(kMaestroLevel, 0, 0)) {
        out += separator + jsonText(page);
        separator = ",\n  ";
    }
    out += "\n ],\n \"information\": " + jsonText(informationScreen());
    out += ",\n \"whoStarts\": " + jsonText(whoStartsScreen()) + "\n}\n";
    return out;
}

std::vector<std::string> languages()
{
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(TRAVOLINDE_PO_DIR))
        if (item.path().extension() == ".po")
            found.push_back(item.path().stem().string());
    return found;
}

class PageScreens : public ::testing::Test {
protected:
    void TearDown() override { useCatalogue("", ""); }
};

} // namespace

TEST_F(PageScreens, AreTheTerminalsOwnInEachLanguage)
{
    const bool rewrite = std::getenv("TRAVOLINDE_WRITE_PAGE_SCREENS") != nullptr;
    const std::vector<std::string> found = languages();
    ASSERT_FALSE(found.empty());
    useCatalogue("", "");
    const std::string italian = screensFile();
    for (const std::string& language : found) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(useCatalogue(language, TRAVOLINDE_LOCALE_DIR));
        const std::string expected = screensFile();
        // A catalogue that translated none of them would give the Italian file again.
        EXPECT_NE(expected, italian);
        const std::string path = std::string(TRAVOLINDE_WEB_DIR) + "/texts." + language + ".json";
        if (rewrite) {
            std::ofstream(path, std::ios::binary) << expected;
            continue;
        }
        EXPECT_EQ(travolinde::testing::readFile(path), expected)
            << path << ": TRAVOLINDE_WRITE_PAGE_SCREENS=1 writes it again";
    }
}
