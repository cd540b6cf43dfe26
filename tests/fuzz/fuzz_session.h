// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One whole run of the game over arbitrary bytes, with the match checked after every taken
// letter. Shared by the libFuzzer target and by the test that replays the saved inputs.
//
// Layout of an input: everything up to the first '\n' feeds the random generator, one byte
// per draw (the board, the random starter, the level 1 opening, ...); the rest is the
// program's standard input. When the generator's bytes run out it goes on with a sequence
// seeded from them, so any input is a whole session and a saved session replays the same.

#include "app/program.h"
#include "engine/distance.h"
#include "engine/match.h"
#include "engine/player.h"
#include "platform/console.h"
#include "platform/random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

namespace travolinde::fuzz {

// Draws from the input's bytes first: a byte for a choice of up to 256, two for a larger
// one, reduced below the bound. Then a fixed sequence seeded from the same bytes.
struct ByteRandom final : Random {
    explicit ByteRandom(std::string_view source)
        : bytes(source)
    {
        state = 14695981039346656037ull;
        for (unsigned char b : bytes)
            state = (state ^ b) * 1099511628211ull;
    }

    std::string_view bytes;
    std::size_t next = 0;
    std::uint64_t state = 0;
    // The last draw asked for a choice among no values at all.
    bool emptyChoice = false;

    int below(int bound) override
    {
        if (bound < 1)
            emptyChoice = true;
        if (bound <= 1)
            return 0;
        if (next < bytes.size()) {
            unsigned value = static_cast<unsigned char>(bytes[next++]);
            if (bound > 256 && next < bytes.size())
                value = value << 8 | static_cast<unsigned char>(bytes[next++]);
            return static_cast<int>(value % static_cast<unsigned>(bound));
        }
        return static_cast<int>(splitMix() % static_cast<std::uint64_t>(bound));
    }

    // A small, fast generator: level 7 draws tens of thousands of numbers a move.
    std::uint64_t splitMix()
    {
        const std::uint64_t z = splitMix64(state);
        state += 0x9e3779b97f4a7c15ull;
        return z;
    }
};

// Counts the output, keeps its last character and stops the run once it passes `limit`: a
// loop that writes screens without ever reading again would otherwise run for ever.
struct BoundedSink final : std::streambuf {
    std::size_t limit = 0;
    std::size_t written = 0;
    char last = 0;
    bool echo = false;

    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n > 0) {
            count(static_cast<std::size_t>(n));
            last = s[n - 1];
            if (echo)
                std::cout.write(s, n);
        }
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

private:
    void count(std::size_t n)
    {
        written += n;
        if (written > limit) {
            std::fprintf(stderr,
                "travolinde fuzz: %zu bytes of output, more than the bound %zu"
                " for this input: the program no longer reads\n",
                written, limit);
            std::abort();
        }
    }
};

// Output allowed for an input: the start-up screens, then a generous amount per input byte
// (one byte, an empty line, can bring a whole game screen and an error message).
constexpr std::size_t kBaseOutput = 256 * 1024;
constexpr std::size_t kOutputPerByte = 16 * 1024;

// What the checks remember between two taken letters of one match.
struct TakeHistory {
    int taken = 0;
    int turn = 0;
};

inline bool isLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Number of letters at the front of a path; the rest of the path must be blank.
inline int pathLength(const std::array<char, kPathLength>& path, std::string& broken)
{
    int n = 0;
    while (n < kPathLength && isLetter(path[n]))
        ++n;
    for (int k = n; k < kPathLength; ++k)
        if (path[k] != ' ')
            broken = "a path holds something after its letters";
    return n;
}

// Sum of the whole-metre legs of a path's first n letters.
inline int pathMetres(const Match& m, const std::array<char, kPathLength>& path, int n)
{
    int total = 0;
    for (int k = 1; k < n; ++k) {
        const int a = letterIndex(path[k - 1]);
        const int b = letterIndex(path[k]);
        total += legMetres(
            letterCell(m, a).row, letterCell(m, a).col, letterCell(m, b).row, letterCell(m, b).col);
    }
    return total;
}

// The first broken rule of a match right after `side` took `letter`, or empty when all hold.
// `history` is the previous take of the same match (taken 0 before the first).
inline std::string brokenInvariant(
    const Match& m, Side side, char letter, const TakeHistory& history)
{
    const int taken = letterIndex(letter);
    if (taken < 0)
        return "the letter taken is not a capital letter";
    if (m.turn < 0 || m.turn > 13)
        return "turn out of 0..13";
    if (m.level < 1 || m.level > 7 || (m.opener != Side::Player && m.opener != Side::Computer))
        return "level or opener out of range";

    // The letters on the board.
    int filled = 0;
    for (const auto& row : m.board)
        for (char cell : row)
            if (cell != ' ')
                ++filled;
    if (filled != kLetters)
        return "the board does not hold exactly 26 letters on blank cells";
    for (int i = 0; i < kLetters; ++i) {
        const int r = letterCell(m, i).row;
        const int c = letterCell(m, i).col;
        if (r < 0 || r >= kRows || c < 0 || c >= kCols)
            return "a letter's cell is off the board";
        // Play never writes on the board: every letter stays upper case, used or not.
        if (m.board[r][c] != upperLetter(i))
            return "a letter's cell does not hold its letter";
    }

    // The paths against the flags, the turn and the totals.
    std::string broken;
    const int playerLength = pathLength(m.player().path, broken);
    const int computerLength = pathLength(m.computer().path, broken);
    if (!broken.empty())
        return broken;
    const auto& moverPath = side == Side::Player ? m.player().path : m.computer().path;
    const int moverLength = side == Side::Player ? playerLength : computerLength;
    if (moverLength == 0 || moverPath[moverLength - 1] != letter)
        return "the letter taken is not the last of the mover's path";
    // Two start letters make turn 1; every two letters after them, the next turn.
    const int letters = playerLength + computerLength;
    if (m.turn != (letters < 2 ? 0 : (letters - 2) / 2 + 1))
        return "the turn does not fit the letters taken";
    for (int n : {playerLength, computerLength}) {
        if (n != m.turn && n != m.turn + 1 && !(m.turn == 0 && n == 0))
            return "a path's length does not fit the turn";
    }
    std::array<int, kLetters> seen {};
    for (int k = 0; k < playerLength; ++k)
        ++seen[letterIndex(m.player().path[k])];
    for (int k = 0; k < computerLength; ++k)
        ++seen[letterIndex(m.computer().path[k])];
    int used = 0;
    for (int i = 0; i < kLetters; ++i) {
        if (seen[i] > 1)
            return "a letter is in the paths more than once";
        if (m.isFree(i) != (seen[i] == 0))
            return "a letter's free bit does not match the paths";
        used += seen[i];
    }
    if (used != history.taken + 1)
        return "the number of used letters did not grow by exactly one";
    if (m.turn < history.turn)
        return "the turn went back";
    // Whose pick is next: the opener's when both paths are as long, else the other side's.
    const int openerLength = m.opener == Side::Player ? playerLength : computerLength;
    const int secondLength = m.opener == Side::Player ? computerLength : playerLength;
    const Side next = openerLength == secondLength ? m.opener : otherSide(m.opener);
    if (m.position.mover != next)
        return "the side to pick does not follow the paths";
    const auto lastOf = [&](Side s) {
        const int length = s == Side::Player ? playerLength : computerLength;
        const auto& path = s == Side::Player ? m.player().path : m.computer().path;
        return length == 0 ? kNoLetter : letterIndex(path[length - 1]);
    };
    if (m.position.moverLast != lastOf(next) || m.position.otherLast != lastOf(otherSide(next)))
        return "a side's last letter in the position is not the last of its path";
    if (m.player().total != pathMetres(m, m.player().path, playerLength)
        || m.computer().total != pathMetres(m, m.computer().path, computerLength))
        return "a total is not the sum of its path's whole-metre legs";
    if (playerLength > 0) {
        const int last = letterIndex(m.player().path[playerLength - 1]);
        if (m.player().row != letterCell(m, last).row || m.player().col != letterCell(m, last).col)
            return "the player's cell is not its last letter's";
    }
    if (computerLength > 0) {
        const int last = letterIndex(m.computer().path[computerLength - 1]);
        if (m.computer().row != letterCell(m, last).row
            || m.computer().col != letterCell(m, last).col)
            return "the computer's cell is not its last letter's";
    }

    return {};
}

// Checks every match of a session after each letter taken, and starts afresh at each match's
// end.
struct RuleWatcher final : MatchObserver {
    const ByteRandom& draws;
    TakeHistory history;
    explicit RuleWatcher(const ByteRandom& random)
        : draws(random)
    {
    }
    void letterTaken(const Match& m, Side side, int index) override
    {
        const char letter = static_cast<char>('A' + index);
        std::string broken = brokenInvariant(m, side, letter, history);
        if (broken.empty() && draws.emptyChoice)
            broken = "a random draw was asked to choose among no values";
        if (!broken.empty()) {
            std::fprintf(stderr, "travolinde fuzz: %s (turn %d, level %d, %s took '%c')\n",
                broken.c_str(), m.turn, m.level, side == Side::Player ? "player" : "computer",
                letter);
            std::abort();
        }
        history.taken += 1;
        history.turn = m.turn;
    }
    void matchEnded(const Match&, MatchEnd) override { history = {}; }
};

// Runs the whole program over one input and aborts with a message on any broken rule.
inline void runSession(const std::uint8_t* data, std::size_t size, bool echo = false)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = all.find('\n');
    const std::string_view generatorBytes = all.substr(0, split);
    const std::string_view inputText
        = split == std::string_view::npos ? std::string_view {} : all.substr(split + 1);

    ByteRandom random(generatorBytes);
    std::istringstream in {std::string(inputText)};
    BoundedSink sink;
    sink.limit = kBaseOutput + kOutputPerByte * size;
    sink.echo = echo;
    std::ostream out(&sink);
    Console console {&in, &out, false, false};

    RuleWatcher watcher(random);
    SessionOptions session;
    session.watcher = &watcher;
    const int status = runProgram(console, random, session);
    if (status != 0) {
        std::fprintf(stderr, "travolinde fuzz: exit status %d\n", status);
        std::abort();
    }
    if (random.emptyChoice) {
        std::fprintf(
            stderr, "travolinde fuzz: a random draw was asked to choose among no values\n");
        std::abort();
    }
    if (sink.last != '\n') {
        std::fprintf(stderr, "travolinde fuzz: the program did not end with its line break\n");
        std::abort();
    }
}

} // namespace travolinde::fuzz
