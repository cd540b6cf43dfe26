// SPDX-License-Identifier: GPL-3.0-or-later
// The screens with the English catalogue of the build: every text translated, the paragraphs
// justified to the Italian ones' width, and every window the Italian screens fit fitted.

#include "app/analysis_screen.h"
#include "app/game_screen.h"
#include "app/main_menu.h"
#include "app/program.h"
#include "app/text_screens.h"
#include "app/who_starts.h"
#include "engine/match.h"
#include "platform/console.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace travolinde;

namespace {

using Screens = std::vector<std::string>;

// The screens a person meets, each with what is written under it, for a window.
const std::vector<std::pair<const char*, std::function<Screens(int, int)>>>& screenMakers()
{
    // The list is built once, on the first call, but each maker composes its screens only when it
    // is called. The text therefore follows the catalogue in use at that moment, and a test can
    // call the same maker under both languages and compare the results. Makers whose screens don't
    // depend on the window ignore the columns or rows they are given.
    static const std::vector<std::pair<const char*, std::function<Screens(int, int)>>> makers = {
        {"introduction", [](int c, int) { return Screens {introductionScreen(7, c)}; }},
        {"introduction with MAESTRO",
            [](int c, int) { return Screens {introductionScreen(8, c)}; }},
        {"help", [](int c, int r) { return helpScreens(7, c, r); }},
        {"help with MAESTRO", [](int c, int r) { return helpScreens(8, c, r); }},
        {"information", [](int, int) { return Screens {informationScreen()}; }},
        {"menu", [](int, int) { return Screens {mainMenuScreen(7)}; }},
        {"who starts", [](int, int) { return Screens {whoStartsScreen()}; }},
    };
    return makers;
}

// The English catalogue for one test, the Italian texts back after it.
class English : public ::testing::Test {
protected:
    // A catalogue that fails to load is a fatal failure here, so the test body doesn't run and
    // compare Italian with Italian.
    void SetUp() override { ASSERT_TRUE(useCatalogue("en", TRAVOLINDE_LOCALE_DIR)); }
    // The catalogue is shared by the whole process. This also runs after a body that an ASSERT cut
    // short, so a test that stops halfway through a language change leaves nothing behind for the
    // next.
    void TearDown() override { useCatalogue("", ""); }
};

// A screen with the key wait's prompt under it, as the window holds it.
ScreenSize room(const std::string& screen)
{
    // The prompt is joined without a newline of its own: it lengthens the screen's last line, or
    // takes a further row when the screen ends with a newline.
    return measureScreen(screen + tr("Premere un tasto per continuare . . . "));
}

// Splits at newlines and keeps empty lines, which later mark the ends of paragraphs. "a\n\nb"
// gives "a", "" and "b"; an empty text gives one empty line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    // What follows the last newline is a line too, empty when the text ends with one.
    out.push_back(text.substr(start));
    return out;
}

} // namespace

// The Italian screens set the bar: a window counts only if they fit it, so the English ones are
// never asked for more than the Italian ones manage.
TEST_F(English, EveryWindowTheItalianScreensFitTheEnglishOnesFitToo)
{
    const int columnsTried[] = {60, 80, 100, 120};
    const int rowsTried[] = {24, 25, 30, 40, 50};
    for (const auto& [name, make] : screenMakers()) {
        for (int columns : columnsTried) {
            for (int rows : rowsTried) {
                // Italian is composed first, so that each pass ends with the fixture's English
                // back in use.
                useCatalogue("", "");
                const Screens italian = make(columns, rows);
                ASSERT_TRUE(useCatalogue("en", TRAVOLINDE_LOCALE_DIR));
                const Screens english = make(columns, rows);
                // One Italian page too wide or too tall is enough to drop the window for the whole
                // set, since a reader goes through all the pages.
                bool italianFits = true;
                for (const std::string& screen : italian) {
                    const ScreenSize size = room(screen);
                    italianFits = italianFits && size.columns <= columns && size.rows <= rows;
                }
                if (!italianFits)
                    continue;
                for (const std::string& screen : english) {
                    const ScreenSize size = room(screen);
                    EXPECT_LE(size.columns, columns) << name << " " << columns << "x" << rows;
                    EXPECT_LE(size.rows, rows) << name << " " << columns << "x" << rows;
                }
            }
        }
    }
}

TEST_F(English, ParagraphsAreJustifiedToTheItalianWidthWithTheirBlocksKept)
{
    struct Case {
        const char* name;
        std::string english;
        std::string italian;
    };
    std::vector<Case> cases;
    // Each pass starts and ends in English. The catalogue is changed around each composition,
    // because a screen's language is settled when its text is made.
    for (int top : {7, 8}) {
        const std::string english = introductionScreen(top, 0);
        useCatalogue("", "");
        cases.push_back({"introduction", english, introductionScreen(top, 0)});
        ASSERT_TRUE(useCatalogue("en", TRAVOLINDE_LOCALE_DIR));
        const Screens help = helpScreens(top, 0, 0);
        useCatalogue("", "");
        const Screens italianHelp = helpScreens(top, 0, 0);
        ASSERT_TRUE(useCatalogue("en", TRAVOLINDE_LOCALE_DIR));
        // Fatal, because the loop below uses one page number for both languages.
        ASSERT_EQ(help.size(), italianHelp.size());
        for (std::size_t page = 0; page < help.size(); ++page)
            cases.push_back({"help", help[page], italianHelp[page]});
    }
    for (const Case& c : cases) {
        // Paragraphs are the runs of lines between blank ones; the widest line of each sets the
        // right edge in both languages.
        const std::vector<std::string> english = lines(c.english);
        const std::vector<std::string> italian = lines(c.italian);
        const auto paragraphs = [](const std::vector<std::string>& all) {
            // Starting with one empty paragraph keeps back() valid for the first line.
            std::vector<std::vector<std::string>> out(1);
            for (const std::string& line : all) {
                if (line.empty() || line.find_first_not_of(' ') == std::string::npos) {
                    // Several blank lines in a row part two paragraphs only once. Blank lines at
                    // the end leave one last empty paragraph.
                    if (!out.back().empty())
                        out.emplace_back();
                } else {
                    out.back().push_back(line);
                }
            }
            return out;
        };
        const auto en = paragraphs(english);
        const auto it = paragraphs(italian);
        // Paragraphs are paired by position, so a different count would compare unrelated ones and
        // run past the shorter list.
        ASSERT_EQ(en.size(), it.size()) << c.name;
        for (std::size_t p = 0; p < en.size(); ++p) {
            std::size_t width = 0;
            for (const std::string& line : it[p])
                width = std::max(width, line.size());
            // An empty paragraph has width 0 and is passed over here too, before its first line is
            // asked for.
            if (width < 90)
                continue; // a heading, the window advice: lines of their own
            SCOPED_TRACE(en[p].front());
            for (std::size_t i = 0; i < en[p].size(); ++i) {
                const std::string& line = en[p][i];
                EXPECT_LE(line.size(), width) << line;
                EXPECT_EQ(line.find('#'), std::string::npos) << line;
                // Gaps stretched to reach the edge may hold three spaces at most.
                EXPECT_EQ(line.find("    "), std::string::npos) << line;
                // A line short of the edge ends a sentence: the paragraph's blocks stay apart.
                if (line.size() < width) {
                    // With a width of 100, a line of 97 must end in "." or "!", while one of
                    // exactly 100 may end anywhere.
                    EXPECT_TRUE(line.ends_with(".") || line.ends_with("!")) << line;
                }
            }
            // The last line must stop short of the edge, so the check above also makes every
            // paragraph close with a full stop or an exclamation mark.
            EXPECT_LT(en[p].back().size(), width);
        }
    }
}

TEST_F(English, NoItalianWordIsLeftOnAnyScreen)
{
    Match match;
    match.level = 7;
    match.opener = Side::Computer;
    MatchAnalysis analysis;
    // The two moves differ in their closing fields, 'C', 3, true against '-', 0, false, so that
    // one analysis covers both kinds.
    analysis.moves.push_back({1, 1, Side::Player, 'B', 'C', 3, true});
    analysis.moves.push_back({3, 2, Side::Player, 'D', '-', 0, false});
    analysis.firstProven = 0;
    analysis.perfectMargin = 1;
    Screens all;
    for (const auto& [name, make] : screenMakers())
        for (int columns : {0, 80, 100})
            for (const std::string& screen : make(columns, 40))
                all.push_back(screen);
    all.push_back(renderGameScreen(match, 1));
    all.push_back(resultText(match));
    all.push_back(analysisScreen(match, analysis));
    // With no letter rated the figure of metres lost gives way to its own line.
    MatchAnalysis unrated;
    unrated.moves.push_back({1, 1, Side::Player, 'B', '-', 0, false});
    all.push_back(analysisScreen(match, unrated));
    // The search is for plain substrings, case included. The spaces keep " IL " from matching
    // inside UNTIL, and stems such as "LIVELL" catch singular and plural alike. " DEL" is open at
    // its end to catch DELLA, so it would also reject an English word such as DELAY. Two entries
    // are English phrases that must not appear either.
    const char* italianWords[] = {" IL ", " DI ", " DEL", " PER ", " CHE ", "GIOCATORE", "PARTITA",
        "LIVELL", "METRI", "TURNO", "PERCORSO", "Premere", "AIUTO", "SCEGLI",
        "PLEASE, MAXIMIZE SOON", "Press any key", "ANALISI", " E' ", "PIU'", "ELEMENTARE", "FACILE",
        "ESPERTO", "PROVETTO", "#"};
    for (const std::string& screen : all)
        for (const char* word : italianWords)
            EXPECT_EQ(screen.find(word), std::string::npos) << word << " in:\n" << screen;
}

TEST_F(English, MetresAreCountedAsEnglishCountsThem)
{
    // Totals of 1 and 0 on one line show that only 1 takes the singular: zero is METRES.
    Match match;
    match.level = 1;
    match.opener = Side::Player;
    // One leg of 1 and none: a metre, metres.
    match.player().total = 1;
    const std::string screen = renderGameScreen(match, 1);
    EXPECT_NE(screen.find("PLAYER'S TOTAL DISTANCE> 1 METRE - COMPUTER'S TOTAL DISTANCE> 0 METRES"),
        std::string::npos)
        << screen;
    MatchAnalysis analysis;
    analysis.firstProven = 0;
    analysis.moves.push_back({0, 0, Side::Computer, 'A', 'A', 0, true});
    // The margin's sign names the winner and its size the distance: -1 is the player by 1 METRE, 2
    // the computer by 2 METRES.
    for (int margin : {-1, 2}) {
        analysis.perfectMargin = margin;
        const std::string text = analysisText(analysis);
        EXPECT_NE(text.find(margin < 0 ? "THE PLAYER WOULD HAVE WON BY 1 METRE."
                                       : "THE COMPUTER WOULD HAVE WON BY 2 METRES."),
            std::string::npos)
            << text;
    }
}

// The replay question's yes is the language's own: "y" in English, where "s" means no.
TEST_F(English, TheReplayQuestionTakesTheAnswerThatMeansYesInEnglish)
{
    struct Case {
        const char* answer;
        MatchEnd english;
        MatchEnd italian;
    };
    // Only the single letter counts, in either case: "yes" leaves the game in both languages.
    const Case cases[] = {
        {"y", MatchEnd::Menu, MatchEnd::Exit},
        {"Y", MatchEnd::Menu, MatchEnd::Exit},
        {"s", MatchEnd::Exit, MatchEnd::Menu},
        {"S", MatchEnd::Exit, MatchEnd::Menu},
        {"yes", MatchEnd::Exit, MatchEnd::Exit},
    };
    const Match match;
    for (const Case& c : cases) {
        for (const bool english : {true, false}) {
            if (english)
                ASSERT_TRUE(useCatalogue("en", TRAVOLINDE_LOCALE_DIR));
            else
                useCatalogue("", "");
            // Fresh streams for each run, so that neither an answer nor a prompt carries over. The
            // console holds pointers to them, so they are declared before it.
            std::istringstream in(std::string(c.answer) + "\n");
            std::ostringstream out;
            Console console {&in, &out, false, false};
            EXPECT_EQ(endMatch(match, console), english ? c.english : c.italian)
                << c.answer << (english ? " in English" : " in Italian");
            // The bell character is part of the translated text and must stand between the
            // question and its choices.
            EXPECT_NE(out.str().find(english ? "DO YOU WANT TO PLAY AGAIN?\a (Y/N) "
                                             : "VUOI GIOCARE DI NUOVO?\a (S/N) "),
                std::string::npos);
        }
    }
}
