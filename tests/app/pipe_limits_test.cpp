// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on pipes at the edges: input without end, output that cannot be written.

#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <csignal>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ending {
    // Stays -1 when `runGame` returns early because a pipe could not be made; WIFEXITED is false
    // for it, so the tests stop at their first assertion.
    int status = -1; // as waitpid gives it
    long maxResidentKb = 0;
    std::string errors; // what it wrote on standard error
};

// Runs `command` (the game when empty) with the given standard input and output (-1: closed),
// SIGPIPE ignored if asked; `feed` then writes its input when `input` is -1.
template <typename Feed>
Ending runGame(int input, int output, bool ignorePipe, Feed feed,
    std::vector<const char*> command = {TRAVOLINDE_BINARY})
{
    // execv needs a null pointer after the last argument.
    command.push_back(nullptr);
    int inputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    if ((input < 0 && pipe(inputPipe) != 0) || pipe(errorPipe) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input >= 0 ? input : inputPipe[0], STDIN_FILENO);
        if (output >= 0)
            dup2(output, STDOUT_FILENO);
        else
            close(STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        // The child must drop its own copy of the input pipe's write end, or it would never see
        // end of input. Ends left at -1 only make close fail harmlessly.
        for (int fd : {inputPipe[0], inputPipe[1], errorPipe[0], errorPipe[1]})
            close(fd);
        // An ignored signal stays ignored across execv, so the program starts with the disposition
        // chosen here.
        std::signal(SIGPIPE, ignorePipe ? SIG_IGN : SIG_DFL);
        execv(command[0], const_cast<char* const*>(command.data()));
        // Reached only if execv fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // While the parent held this end open, the read loop below would never meet end of file.
    close(errorPipe[1]);
    if (input < 0) {
        close(inputPipe[0]);
        // If the program ends early, `feed` gets a failed write instead of a signal that kills the
        // test process.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        feed(inputPipe[1]);
        close(inputPipe[1]);
        std::signal(SIGPIPE, previous);
    }
    Ending ending;
    char buffer[512];
    // Drained before the wait: a child blocked on a full error pipe would never exit.
    for (ssize_t got; (got = read(errorPipe[0], buffer, sizeof buffer)) > 0;)
        ending.errors.append(buffer, static_cast<std::size_t>(got));
    close(errorPipe[0]);
    struct rusage usage { };
    // wait4 reports the usage of this child alone, so earlier runs do not raise the peak.
    wait4(pid, &ending.status, 0, &usage);
    ending.maxResidentKb = usage.ru_maxrss;
    return ending;
}

void noFeed(int) { }

TEST(PipeLimits, EndlessInputWithoutALineEndKeepsMemorySmallAndEndsAtEndOfInput)
{
    const std::string chunk(1 << 20, 'x');
    const int nowhere = open("/dev/null", O_WRONLY);
    ASSERT_GE(nowhere, 0);
    // 128 MB in one line: more than twice the bound below.
    const Ending ending = runGame(-1, nowhere, false, [&chunk](int fd) {
        for (int i = 0; i < 128; ++i) {
            // A short or failed write ends the feeding quietly; the checks on the exit status then
            // tell what happened.
            if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                return;
        }
    });
    close(nowhere);
    ASSERT_TRUE(WIFEXITED(ending.status)) << "status " << ending.status;
    EXPECT_EQ(WEXITSTATUS(ending.status), 0) << ending.errors;
    EXPECT_LT(ending.maxResidentKb, 64 * 1024);
}

struct BrokenOutput {
    const char* name;
    const char* device; // standard output opened on this, or closed when null
    bool readerGone; // a pipe whose reader has closed it, SIGPIPE ignored
};

// What is run on the broken output: the game, and its one-shot answers, and the arena's.
struct Program {
    const char* name;
    std::vector<const char*> command;
};

const Program kPrograms[] = {
    {"Game", {TRAVOLINDE_BINARY}},
    {"GameHelp", {TRAVOLINDE_BINARY, "--help"}},
    {"GameVersion", {TRAVOLINDE_BINARY, "--version"}},
#ifdef TRAVOLINDE_ARENA
    {"ArenaHelp", {TRAVOLINDE_ARENA, "--help"}},
    {"ArenaSignature", {TRAVOLINDE_ARENA, "--signature"}},
    {"ArenaReport", {TRAVOLINDE_ARENA, "--level", "1", "--opponent", "level:2", "--matches", "2"}},
    {"ArenaCsv",
        {TRAVOLINDE_ARENA, "--level", "1", "--opponent", "level:2", "--matches", "2", "--csv"}},
    {"ArenaAnalysis", {TRAVOLINDE_ARENA, "--analyse", "/dev/null"}},
#endif
};

// GoogleTest finds this overload by the argument's type and prints the name instead of raw bytes.
void PrintTo(const BrokenOutput& how, std::ostream* os)
{
    *os << how.name;
}

void PrintTo(const Program& program, std::ostream* os)
{
    *os << program.name;
}

class OutputErrors : public ::testing::TestWithParam<std::tuple<BrokenOutput, Program>> { };

TEST_P(OutputErrors, EndTheProgramWithOneLineAndStatus74)
{
    const BrokenOutput how = std::get<0>(GetParam());
    const Program& program = std::get<1>(GetParam());
    // Left at -1 for "Closed", which makes `runGame` close standard output in the child.
    int output = -1;
    if (how.device) {
        output = open(how.device, O_WRONLY);
        ASSERT_GE(output, 0) << how.device;
    } else if (how.readerGone) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        // With no reader left, a write to `output` fails with EPIPE, as SIGPIPE is ignored for
        // this case.
        close(ends[0]);
        output = ends[1];
    }
    const int input = open("/dev/null", O_RDONLY);
    const Ending ending = runGame(input, output, how.readerGone, noFeed, program.command);
    close(input);
    if (output >= 0)
        close(output);
    ASSERT_TRUE(WIFEXITED(ending.status)) << "status " << ending.status;
    EXPECT_EQ(WEXITSTATUS(ending.status), 74);
    // Must come before the line check: for an empty string, size() - 1 wraps to npos, which is
    // also what find returns, so that check would pass.
    ASSERT_FALSE(ending.errors.empty());
    EXPECT_EQ(ending.errors.find('\n'), ending.errors.size() - 1) << ending.errors;
    EXPECT_NE(ending.errors.find("impossibile scrivere"), std::string::npos) << ending.errors;
}

INSTANTIATE_TEST_SUITE_P(Output, OutputErrors,
    ::testing::Combine(
        ::testing::Values(BrokenOutput {"FullDisk", "/dev/full", false},
            BrokenOutput {"Closed", nullptr, false}, BrokenOutput {"ReaderGone", nullptr, true}),
        ::testing::ValuesIn(kPrograms)),
    [](const ::testing::TestParamInfo<std::tuple<BrokenOutput, Program>>& info) {
        // Program first, then output, as in "GameHelpFullDisk"; names must be unique and free of
        // spaces.
        return std::string(std::get<1>(info.param).name) + std::get<0>(info.param).name;
    });

} // namespace

#endif
