// The real program on pipes: a whole level 2 match played from a fixed script of answers.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Runs the game with `input` as its standard input; gives back its output and exit status.
std::string runGame(const std::string& input, int& status)
{
    // One file per test: CTest runs the tests of this file side by side.
    const std::string inputPath = ::testing::TempDir() + "travolinde_pipe_input_"
        + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::ofstream(inputPath, std::ios::binary) << input;
    std::string command = std::string("\"") + TRAVOLINDE_BINARY + "\" < \"" + inputPath + "\"";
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
    return out;
}

} // namespace

TEST(PipeSession, AScriptOfAnswersPlaysAWholeMatchToTheReplayQuestion)
{
    // The player does not see the board: it names the letters in turn, with one line that is no
    // letter per round so a refused answer and the line its key wait eats fall on every letter.
    std::string input = "\n2\n1\n";
    for (int round = 0; round < 40; ++round) {
        for (char c = 'A'; c <= 'Z'; ++c)
            input += std::string(1, c) + "\n";
        input += "-\n";
    }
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
