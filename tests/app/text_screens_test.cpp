// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_menu.h"
#include "app/text_screens.h"
#include "app/who_starts.h"
#include "platform/console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace travolinde;

namespace {

constexpr std::string_view kPrompt = "Premere un tasto per continuare . . . ";

struct Transcript {
    std::string text;
    int linesLeft = 0; // input lines no key wait consumed
};

Transcript render(void (*screen)(Console&), bool outputIsTerminal = false)
{
    std::istringstream in("\n\n\n\n");
    std::ostringstream out;
    Console console {&in, &out, outputIsTerminal, false};
    screen(console);
    Transcript result {out.str()};
    for (std::string line; std::getline(in, line);)
        ++result.linesLeft;
    return result;
}

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A paragraph as the player sees it: its first line, its length and how it must end.
struct Expected {
    const char* firstLine;
    std::size_t lines;
    const char* lastLineEnding;
};

// Lines counted from their leading space; full lines share the width of the first line.
void checkParagraph(
    const std::string& block, const Expected& expected, std::size_t minWidth, std::size_t maxWidth)
{
    SCOPED_TRACE(expected.firstLine);
    const std::vector<std::string> lines = split(block, "\n");
    ASSERT_EQ(lines.size(), expected.lines);
    EXPECT_EQ(lines.front(), expected.firstLine);
    EXPECT_TRUE(lines.back().ends_with(expected.lastLineEnding)) << lines.back();

    const std::size_t width = lines.front().size();
    EXPECT_GE(width, minWidth);
    EXPECT_LE(width, maxWidth);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        // One space in from the edge, upper-case plain ASCII, gaps of at most three spaces.
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line[0], ' ');
        EXPECT_NE(line[1], ' ');
        EXPECT_EQ(line.find("    "), std::string::npos);
        for (char c : line)
            EXPECT_TRUE(c >= ' ' && c <= '~' && !(c >= 'a' && c <= 'z')) << int(c);

        if (i + 1 == lines.size()) {
            EXPECT_LT(line.size(), width); // the last line stays short
        } else if (line.size() != width) {
            // Only a line that closes a sentence may stop before the edge.
            EXPECT_LT(line.size(), width);
            EXPECT_TRUE(line.ends_with(".") || line.ends_with("!"));
        }
    }
}

} // namespace

TEST(TextScreens, IntroductionIsOneJustifiedParagraphThenTheWindowAdvice)
{
    const Transcript shown = render(showIntroduction);
    const std::vector<std::string> pages = split(shown.text, "\f");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], "");

    const std::vector<std::string> blocks = split(pages[1], "\n\n");
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0], "");
    EXPECT_EQ(blocks[1], std::string(35, ' ') + "INTRODUZIONE AD TRAVOLINDE");
    checkParagraph(blocks[2],
        {" QUESTO GIOCO, DI TIPO COMPETITIVO MA ANCHE RICREATIVO, E' NATO QUASI COL PROPOSITO  DI  "
         "DIVERTIRE",
            18, " CON ATTENZIONE L'AIUTO DI TRAVOLINDE PRIMA DI GIOCARE. BUON DIVERTIMENTO!!!"},
        98, 99);
    EXPECT_EQ(blocks[3],
        " -->PER FAVORE, INGRANDIRE SUBITO QUESTA FINESTRA PRIMA DI CONTINUARE<--"
        "\n -->PLEASE, MAXIMIZE SOON THIS WINDOW BEFORE CONTINUING<--"
        "\n    Press any key to continue... \n    "
            + std::string(kPrompt) + "\n");
    EXPECT_EQ(shown.linesLeft, 3);
}

TEST(TextScreens, HelpShowsTwoPagesOfSectionsEachEndingWithItsOwnKeyWait)
{
    const Expected firstPage[] = {
        {" -INTRODUZIONE: PER  QUESTO  GIOCO  E' SOLO  NECESSARIA  LA  CONOSCENZA  "
         "DELL'ALFABETO.  TRAVOLINDE  E'  UN  GIOCO",
            3, "."},
        {" -FILOSOFIA DEL GIOCO: I LIVELLI DI DIFFICOLTA'  SONO  STATI  PENSATI  IN  MODO  DA  "
         "RENDERE  IL  COMPUTER  SEMPRE",
            6, "."},
        {" -LIMITI DEL GIOCO: IL COMPUTER E' POCO COMPETITIVO NEI LIVELLI PIU' BASSI,  SOPRATTUTTO "
         " "
         "SE  GIOCA  PER  SECONDO.",
            3, "."},
        // The quoted first line keeps its trailing blank, so this section is one wider.
        {" -COME SI GIOCA: CI SI MUOVE ALL'INTERNO DELLO SCHEMA DA UNA LETTERA  ALL'ALTRA,  "
         "NOTANDO  CHE  LE  LETTERE  USATE ",
            4, "."},
        {" -REGOLA DI INPUT: BISOGNA INSERIRE, OGNI VOLTA CHE IL PROGRAMMA LO CHIEDE, UNA SOLA  "
         "LETTERA  MAIUSCOLA,  BADANDO",
            2, "."},
        {" -INIZIO DI PARTITA: PER VINCERE QUESTO GIOCO BISOGNA COMINCIARE  BENE.  A  VOLTE  NON  "
         "E'  COSI'  SEMPLICE  DATA",
            2, " OVVIAMENTE, LA PRIMA LETTERA SEGNA PERCORSO TOTALE ZERO."},
        {" -MECCANISMO DEL GIOCO: IL GIOCO FUNZIONA A PARTIRE DAI LIVELLI DI DIFFICOLTA' PIU' "
         "BASSI  CON  LE  PIU'  SEMPLICI",
            5, "."},
    };
    const Expected secondPage[] = {
        {" -LIVELLO PROVETTO: QUEST'ULTIMO, PIU' FLESSIBILE DEGLI  ALTRI  LIVELLI,  COMBINA  DUE  "
         "MODI  DI  GIOCO  DIVERSI.",
            5, "."},
        {" -ULTIMI CONSIGLI SUL GIOCO: E' CONVENIENTE GIOCARE TUTTI  I  LIVELLI  E  PROVARE  "
         "ANCHE  QUELLI  INFERIORI  GIA'",
            3, "."},
        {" -NOTA DELL'AUTORE:  SE  SI  VEDONO  DELLE  FRASI  AL  POSTO  DELL'INPUT  O  CASELLE  "
         "COLORATE   SULLO   SCHERMO",
            3, " PER ELIMINARLE. BUON DIVERTIMENTO!!!"},
    };

    const Transcript shown = render(showHelp);
    // Exactly two key waits: the menu comes back only after the second page.
    EXPECT_EQ(shown.linesLeft, 2);
    const std::vector<std::string> pages = split(shown.text, "\f");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], "");

    // Each page: a blank line, its sections, then its own key wait after a blank line.
    std::string pageEnd = " ";
    pageEnd.append(kPrompt).append("\n");
    const std::vector<std::string> first = split(pages[1], "\n\n");
    ASSERT_EQ(first.size(), std::size(firstPage) + 3);
    EXPECT_EQ(first[0], "");
    EXPECT_EQ(first[1], std::string(46, ' ') + "AIUTO DI TRAVOLINDE");
    for (std::size_t i = 0; i < std::size(firstPage); ++i)
        checkParagraph(first[i + 2], firstPage[i], 112, 115);
    EXPECT_EQ(first.back(), pageEnd);

    const std::vector<std::string> second = split(pages[2], "\n\n");
    ASSERT_EQ(second.size(), std::size(secondPage) + 2);
    EXPECT_EQ(second[0], "");
    for (std::size_t i = 0; i < std::size(secondPage); ++i)
        checkParagraph(second[i + 1], secondPage[i], 112, 115);
    EXPECT_EQ(second.back(), pageEnd);
}

// With MAESTRO offered, its paragraph follows PROVETTO's on the second page, justified alike,
// and the introduction counts eight levels.
TEST(TextScreens, MaestroJoinsTheHelpAndTheIntroductionWhenOffered)
{
    const Transcript help = render([](Console& console) { showHelp(console, 8); });
    EXPECT_EQ(help.linesLeft, 2);
    const std::vector<std::string> pages = split(help.text, "\f");
    ASSERT_EQ(pages.size(), 3u);
    const std::vector<std::string> second = split(pages[2], "\n\n");
    ASSERT_EQ(second.size(), 6u);
    EXPECT_TRUE(second[1].starts_with(" -LIVELLO PROVETTO:"));
    checkParagraph(second[2],
        {" -LIVELLO MAESTRO: L'OTTAVO LIVELLO, OFFERTO DAL MENU SOLO SE IL GIOCO VIENE AVVIATO CON "
         "L'APPOSITA OPZIONE, GIOCA",
            6, " SCELTO PER LA PRIMA VOLTA CON UNA DIMOSTRAZIONE."},
        112, 115);
    EXPECT_TRUE(second[3].starts_with(" -ULTIMI CONSIGLI"));

    const std::string intro = render([](Console& console) { showIntroduction(console, 8); }).text;
    EXPECT_NE(intro.find(" IL COMPUTER PUO' GIOCARE SU 8 LIVELLI, CIOE' CON 8 ALGORITMI DIVERSI,"),
        std::string::npos);
    EXPECT_EQ(intro.find('#'), std::string::npos);
    // Only MAESTRO weighs the player's path; without it the levels never do.
    EXPECT_NE(
        intro.find("SOLO IL MAESTRO BADA ANCHE A  QUELLO  DEL\n GIOCATORE;"), std::string::npos)
        << intro;
    const std::string classic = render([](Console& console) { showIntroduction(console, 7); }).text;
    EXPECT_NE(classic.find("SENZA  BADARE  A  QUELLO  DEL  GIOCATORE"), std::string::npos);
    EXPECT_EQ(classic.find("MAESTRO"), std::string::npos);
}

TEST(TextScreens, InformationNamesTitleAuthorAndVersionBetweenTwoRules)
{
    const std::string rule(46, '-');
    const Transcript shown = render(showInformation);
    EXPECT_EQ(shown.text,
        "\f\n\n\n\n " + rule + "\n\n Titolo del programma:\n TRAVOLINDE"
            + "\n\n Autore del programma e della sua icona:\n " + std::string(kAuthorName)
            + "\n\n Versione:\n 04/2022\n\n " + rule + "\n\n\n " + std::string(kPrompt) + "\n");
    EXPECT_EQ(shown.linesLeft, 3);
}

TEST(TextScreens, IntroductionAndInformationRecolourTheWindowOnATerminal)
{
    const std::string clear = "\x1b[H\x1b[2J\x1b[3J";
    const std::string menuColours = colourSequence("3E", true);
    struct Case {
        void (*screen)(Console&);
        std::string opening;
    };
    const Case cases[] = {
        {showIntroduction, clear + menuColours + "\n\n "}, // clear first, then recolour
        {showInformation, menuColours + clear + "\n\n\n\n "}, // recolour first, then clear
        {showHelp, clear + "\n\n "}, // the help keeps the menu's colours
    };
    for (const Case& c : cases) {
        const std::string text = render(c.screen, true).text;
        EXPECT_TRUE(text.starts_with(c.opening)) << text.substr(0, 40);
        // No other colour command further on.
        EXPECT_EQ(text.find(menuColours, c.opening.size()), std::string::npos);
    }
}

TEST(TextScreens, ParagraphsReflowAtWordBoundariesAndKeepTheirEarlyBreaks)
{
    using Lines = std::vector<std::string>;
    constexpr std::string_view justified[] = {"ONE  TWO  THREE", "FOUR FIVE  SIX.", "SEVEN."};
    constexpr std::string_view earlyBreak[] = {"ONE  TWO  THREE", "FOUR.", "FIVE SIX SEVEN8"};
    struct Case {
        std::span<const std::string_view> lines;
        int width;
        Lines expected;
    };
    const Case cases[] = {
        // The widened gaps go; the last line of the paragraph ends its own row.
        {justified, 9, {"ONE TWO", "THREE", "FOUR FIVE", "SIX.", "SEVEN."}},
        // A sentence that closed early keeps its break, even where the next words would fit.
        {earlyBreak, 40, {"ONE TWO THREE FOUR.", "FIVE SIX SEVEN8"}},
        // A word wider than the window stands alone rather than being cut.
        {earlyBreak, 3, {"ONE", "TWO", "THREE", "FOUR.", "FIVE", "SIX", "SEVEN8"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reflowParagraph(c.lines, c.width), c.expected) << c.width;
}

namespace {

std::string screenFile(const std::string& name)
{
    std::ifstream file(std::string(TRAVOLINDE_SCREENS) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

// Every screen's text, byte for byte as the game wrote it piece by piece before its screens
// were made whole: on a pipe (no size), and in the 100 x 40 window the game asks for, where
// the help's wide paragraphs are re-flowed and its pages split to fit.
TEST(TextScreens, EachScreenIsMadeWholeForThePipeAndFor100By40)
{
    using Files = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<Files()> make;
        Files files;
    };
    const Case cases[] = {
        {"introduction, pipe", [] { return Files {introductionScreen(7, 0)}; },
            {"introduction_7.txt"}},
        {"introduction, 100 x 40", [] { return Files {introductionScreen(7, 100)}; },
            {"introduction_7.txt"}},
        {"introduction with MAESTRO", [] { return Files {introductionScreen(8, 100)}; },
            {"introduction_8.txt"}},
        {"help, pipe", [] { return helpScreens(7, 0, 0); },
            {"help_7_pipe_0.txt", "help_7_pipe_1.txt"}},
        {"help, 100 x 40", [] { return helpScreens(7, 100, 40); },
            {"help_7_100x40_0.txt", "help_7_100x40_1.txt", "help_7_100x40_2.txt"}},
        {"help with MAESTRO, pipe", [] { return helpScreens(8, 0, 0); },
            {"help_8_pipe_0.txt", "help_8_pipe_1.txt"}},
        {"help with MAESTRO, 100 x 40", [] { return helpScreens(8, 100, 40); },
            {"help_8_100x40_0.txt", "help_8_100x40_1.txt", "help_8_100x40_2.txt"}},
        {"information", [] { return Files {informationScreen()}; }, {"information.txt"}},
        {"menu", [] { return Files {mainMenuScreen(7)}; }, {"menu_7.txt"}},
        {"menu with MAESTRO", [] { return Files {mainMenuScreen(8)}; }, {"menu_8.txt"}},
        {"who starts", [] { return Files {whoStartsScreen()}; }, {"who_starts.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files expected;
        for (const std::string& file : c.files)
            expected.push_back(screenFile(file));
        EXPECT_EQ(c.make(), expected);
    }
}
