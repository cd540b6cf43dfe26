// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on pipes: whole matches played from fixed scripts of answers, and its
// command line.

#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// Runs the game with `arguments` and `input` as its standard input; gives back its output
// (with standard error too when `withErrors`) and exit status.
std::string runGame(const std::string& input, int& status, const std::string& arguments = "",
    bool withErrors = false)
{
    // Each test of each run has its own file: ctest runs tests side by side.
    const std::string inputPath = travolinde::testing::tempPath("pipe", "input.txt");
    std::ofstream(inputPath, std::ios::binary) << input;
    std::string command = std::string("\"") + TRAVOLINDE_BINARY + "\" " + arguments + " < \""
        + inputPath + "\"" + (withErrors ? " 2>&1" : "");
#ifdef _WIN32
    // cmd /c drops the first and the last quote of its command line.
    command = "\"" + command + "\"";
    FILE* game = popen(command.c_str(), "rb");
#else
    FILE* game = popen(command.c_str(), "r");
#endif
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, game)) > 0;)
        out.append(buffer, got);
    status = pclose(game);
#ifndef _WIN32
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    std::remove(inputPath.c_str());
    return out;
}

// The answers of a player who opens every turn and names the letters in turn. "S" is never
// named, so whatever line meets the replay question is an explicit "no", on any board: the
// player opens every turn, so two letters are still free at its last move and it never needs
// the "S". Two lines that are no letter make a round of 27 lines, an odd count, so a refused
// answer and the line its key wait eats fall on every letter in turn.
std::string lettersInTurn()
{
    std::string input;
    for (int round = 0; round < 40; ++round) {
        for (char c = 'A'; c <= 'Z'; ++c)
            if (c != 'S')
                input += std::string(1, c) + "\n";
        input += "-\n-\n";
    }
    return input;
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(PipeSession, AScriptOfAnswersPlaysAWholeMatchToTheReplayQuestion)
{
    // The player does not see the board: it names the letters in turn.
    const std::string input = "\n2\n1\n" + lettersInTurn();
    int status = -1;
    const std::string out = runGame(input, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\n FINE GIOCO PER ESAURIMENTO POSIZIONI!"), std::string::npos);
    EXPECT_NE(out.find("\n\n VUOI GIOCARE DI NUOVO?\a (S/N) \n"), std::string::npos);
    EXPECT_EQ(out.find('\x1b'), std::string::npos); // no escape sequence on a pipe
    // One form feed per screen: introduction, menu, dialog, and a game screen after every
    // letter taken or refused.
    std::size_t pages = 0, prompts = 0, refusals = 0;
    for (char c : out)
        pages += c == '\f' ? 1 : 0;
    for (std::size_t at = out.find("INSERISCI POSIZIONE"); at != std::string::npos;
         at = out.find("INSERISCI POSIZIONE", at + 1))
        ++prompts;
    for (std::size_t at = out.find("\n ERRORE"); at != std::string::npos;
         at = out.find("\n ERRORE", at + 1))
        ++refusals;
    EXPECT_EQ(prompts - refusals, 13u);
    EXPECT_EQ(pages, 3 + prompts + 13 + 1);
}

TEST(PipeSession, EndOfInputEndsTheProgramCleanly)
{
    int status = -1;
    const std::string out = runGame("", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.back(), '\n');
}

TEST(PipeSession, MaestroPlaysAWholeMatchWhenAskedFor)
{
#ifndef NDEBUG
    // Its first proofs take seconds in an optimised build and minutes in one that is not.
    GTEST_SKIP() << "a level 8 match is left to optimised builds";
#endif
    // A wrong menu answer first, for the error that names the levels; its key wait eats the
    // empty line. Then level 8, the player opening, and the letters in turn.
    const std::string input = "\nx\n\n8\n1\n" + lettersInTurn();
    int status = -1;
    const std::string out = runGame(input, status, "--maestro");
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\n 7> PROVETTO\n 8> MAESTRO\n"), std::string::npos);
    EXPECT_NE(out.find("SU 8 LIVELLI, CIOE' CON 8 ALGORITMI"), std::string::npos);
    EXPECT_NE(out.find("UN LIVELLO DA 1 A 8. RIPROVA!"), std::string::npos);
    EXPECT_NE(out.find("LIVELLO:(MAESTRO)"), std::string::npos);
    // Its start letter and its twelve letters, each announced at once when the search is long.
    EXPECT_GE(count(out, "Un attimo sto pensando..."), 1u);
    EXPECT_EQ(count(out, "pensando..."), count(out, "pensando...\f")); // no dots on a pipe
    EXPECT_NE(out.find("\n FINE GIOCO PER ESAURIMENTO POSIZIONI!"), std::string::npos);
    EXPECT_NE(out.find("\n\n VUOI GIOCARE DI NUOVO?\a (S/N) \n"), std::string::npos);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(PipeSession, WithoutMaestroTheMenuStopsAtSeven)
{
    int status = -1;
    const std::string out = runGame("\n8\n\nd\n", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("MAESTRO"), std::string::npos);
    EXPECT_NE(out.find("SU 7 LIVELLI, CIOE' CON 7 ALGORITMI"), std::string::npos);
    EXPECT_NE(out.find("UN LIVELLO DA 1 A 7. RIPROVA!"), std::string::npos);
}

TEST(PipeSession, CommandLine)
{
    struct Case {
        const char* arguments;
        int status;
        const char* start; // what the output begins with (standard error included)
    };
    const Case cases[] = {
        {"--help", 0, "Uso: travolinde [OPZIONI]\n"},
        {"--version", 0, "travolinde 1.0.0\nCopyright (C) "},
        // --help answers at once, before looking at the rest, as GNU programs do.
        {"--help --no-such-option", 0, "Uso: travolinde"},
        {"--no-such-option", 2,
            "travolinde: opzione sconosciuta: '--no-such-option'\nProva 'travolinde --help'"},
        {"stray", 2, "travolinde: argomento inatteso: 'stray'\n"},
        {"-m", 2, "travolinde: argomento inatteso: '-m'\n"},
        {"--maestro=yes", 2, "travolinde: l'opzione '--maestro' non vuole un valore\n"},
        // The options are read before the game starts: nothing of it is shown.
        {"--maestro stray", 2, "travolinde: argomento inatteso: 'stray'\n"},
    };
    for (const Case& c : cases) {
        int status = -1;
        // No input: a wrong command line must not wait for any.
        std::string out = runGame("", status, c.arguments, true);
        // Standard error is a text stream on Windows: its line ends arrive as "\r\n".
        std::erase(out, '\r');
        EXPECT_EQ(status, c.status) << c.arguments;
        EXPECT_TRUE(out.starts_with(c.start)) << c.arguments << ": " << out.substr(0, 80);
    }
}
