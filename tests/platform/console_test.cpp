// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console.h"
#include "platform/random.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace travolinde;

TEST(Console, ColourCommandsFollowThePaletteOnlyOnATerminal)
{
    struct Case {
        const char* code;
        bool terminal;
        const char* expected;
    };
    const Case cases[] = {
        {"3E", true, "\x1b[46;93m\x1b[2J\x1b[H"}, // the menu's aqua on light yellow
        {"0B", true, "\x1b[40;96m\x1b[2J\x1b[H"}, // level 3
        {"1F", true, "\x1b[44;97m\x1b[2J\x1b[H"}, // level 7
        {"8C", true, "\x1b[100;91m\x1b[2J\x1b[H"}, // bright backgrounds use the 100 range
        {"3E", false, ""}, // a pipe gets no colours at all
        {"3G", true, ""}, // not a colour: nothing changes
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourSequence(c.code, c.terminal), c.expected) << c.code;
}

TEST(Console, ClearIsAFormFeedOnAPipeAndAFullClearOnATerminal)
{
    std::istringstream in;
    std::ostringstream pipe, terminal;
    Console onPipe {&in, &pipe, false, false};
    Console onTerminal {&in, &terminal, true, false};
    clearScreen(onPipe);
    clearScreen(onTerminal);
    EXPECT_EQ(pipe.str(), "\f");
    EXPECT_EQ(terminal.str(), "\x1b[H\x1b[2J\x1b[3J");
}

TEST(Console, LinesDropTheirLineEndOnlyAndTheLastLineCountsWithoutOne)
{
    std::istringstream in("a\r\n b \n\r\r\n\nlast");
    std::ostringstream out;
    Console console {&in, &out, false, false};
    EXPECT_EQ(readLine(console), "a");
    EXPECT_EQ(readLine(console), " b ");
    EXPECT_EQ(readLine(console), "\r");
    EXPECT_EQ(readLine(console), "");
    EXPECT_EQ(readLine(console), "last");
    EXPECT_EQ(readLine(console), std::nullopt);
}

TEST(Console, PauseOnAPipeTakesOneLineAndReturnsAtEndOfInput)
{
    std::istringstream in("anything\nnext\n");
    std::ostringstream out;
    Console console {&in, &out, false, false};
    pauseForKey(console);
    EXPECT_EQ(out.str(), "Premere un tasto per continuare . . . \n");
    EXPECT_EQ(readLine(console), "next");
    pauseForKey(console); // input has ended: no wait
    EXPECT_EQ(out.str(),
        "Premere un tasto per continuare . . . \nPremere un tasto per continuare . . . \n");
}

TEST(Console, CharactersAreCountedAsTyped)
{
    struct Case {
        const char* line;
        int count;
    };
    const Case cases[] = {
        {"", 0}, {"A", 1}, {"AB", 2}, {"\xc3\x88", 1}, // "È" is one character
        {"\xe2\x82\xac", 1}, // the euro sign, three bytes
        {"\xf0\x9f\x98\x80", 1}, // four bytes
        {"\xc3", 1}, // a cut sequence: one stray byte
        {"\xff\xfe", 2}, // bytes that are never UTF-8
        {"\xc3\x41", 2}, // a lead byte followed by a plain letter
        // Well-formed in shape but not valid UTF-8: every byte stands alone, as a stray one does.
        {"\xc0\x81", 2}, // overlong two-byte form of a control character
        {"\xe0\x80\x81", 3}, // overlong three-byte form
        {"\xf0\x80\x80\x81", 4}, // overlong four-byte form
        {"\xed\xa0\x80", 3}, // a surrogate
        {"\xf4\x90\x80\x80", 4}, // above U+10FFFF
        {"\xed\x9f\xbf", 1}, // U+D7FF, the last letter before the surrogates
        {"\xf4\x8f\xbf\xbf", 1}, // U+10FFFF, the last one there is
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterCount(c.line), c.count) << c.line;
}

TEST(Console, AnOverlongLineKeepsItsStartAndLeavesTheNextLineWhole)
{
    const std::string longLine(3 * kLongestKeptLine, 'A');
    std::istringstream in(longLine + "\r\nnext\n" + longLine);
    std::ostringstream out;
    Console console {&in, &out, false, false};
    EXPECT_EQ(readLine(console), longLine.substr(0, kLongestKeptLine));
    EXPECT_EQ(readLine(console), "next");
    EXPECT_EQ(readLine(console), longLine.substr(0, kLongestKeptLine)); // no line end at all
    EXPECT_EQ(readLine(console), std::nullopt);
}

TEST(Console, AScreenNeedsItsWidestLineAndOneRowPerLineWithTheCursorsOwn)
{
    struct Case {
        const char* text;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {"", 0, 1}, {"\n\n abc", 4, 3}, {"abc\n", 3, 2}, // the cursor stands on a fresh line
        {" \xc3\x88\xc3\x88", 3, 1}, // "ÈÈ" is two characters wide
        {"\n VUOI GIOCARE DI NUOVO?\a (S/N) ", 30, 2}, // the bell takes no room
    };
    for (const Case& c : cases) {
        const ScreenSize size = measureScreen(c.text);
        EXPECT_EQ(size.columns, c.columns) << c.text;
        EXPECT_EQ(size.rows, c.rows) << c.text;
    }
}

// Written piece by piece, a screen needs the room its whole text needs, each piece measured
// once: a line's width adds up across pieces, and line breaks at the end take no row.
TEST(Console, AScreenWrittenInPiecesNeedsTheRoomOfItsWholeText)
{
    struct Case {
        std::vector<const char*> pieces;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {{"\n abc", "de", "\n f"}, 6, 3},
        {{"abc\n", "\n"}, 3, 1}, // the cursor's fresh lines hide nothing
        {{"abc\n", "\n", "x"}, 3, 3}, // until something stands on them
        {{" \xc3\x88", "\xc3\x88"}, 3, 1},
        {{"\n VUOI GIOCARE", " DI NUOVO?\a (S/N) "}, 30, 2},
    };
    for (const Case& c : cases) {
        ScreenRoom room;
        for (const char* piece : c.pieces)
            room.add(piece);
        EXPECT_EQ(room.needed().columns, c.columns) << c.pieces.front();
        EXPECT_EQ(room.needed().rows, c.rows) << c.pieces.front();
    }
}

TEST(Random, ScriptedNumbersComeFirstThenAFixedSequence)
{
    ScriptedRandom a({7, 30, -1}, 5);
    EXPECT_EQ(a.below(25), 7);
    EXPECT_EQ(a.below(25), 5);
    EXPECT_EQ(a.below(10), 9);
    ScriptedRandom b({}, 5);
    ScriptedRandom c({}, 5);
    for (int i = 0; i < 100; ++i) {
        int value = b.below(26);
        EXPECT_EQ(value, c.below(26));
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 26);
    }
}

TEST(Random, ClockGeneratorIsUniformAndReseedsApart)
{
    ClockRandom first, second;
    first.reseed();
    second.reseed();
    int counts[25] = {};
    bool differ = false;
    for (int i = 0; i < 25000; ++i) {
        int value = first.below(25);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 25);
        ++counts[value];
        differ = differ || value != second.below(25);
    }
    for (int count : counts) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
    EXPECT_TRUE(differ); // two matches begun in the same second get different boards
}
