// The examples of the README and the manual pages run as written: every command line of the
// game and the arena they show is either run here, its output compared wherever the document
// shows it, or named below as one that takes minutes, so an example cannot drift from the
// program unnoticed.

#include "test_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A line of roff as it reads: its escapes of the hyphen, the quotes and the backslash undone.
std::string unroff(std::string line)
{
    const std::pair<std::string, std::string> escapes[]
        = {{"\\-", "-"}, {"\\(aq", "'"}, {"\\(rs", "\\"}, {"\\e", "\\"}};
    for (const auto& [escape, plain] : escapes)
        for (std::size_t at; (at = line.find(escape)) != std::string::npos;)
            line.replace(at, escape.size(), plain);
    return line;
}

// A document's examples: each code line, with the lines shown after it as its output (in the
// README, the indented lines that follow a blank one within the same block).
struct Example {
    std::string command;
    std::vector<std::string> output;
};

std::vector<Example> readmeExamples(const std::string& text)
{
    auto command = [](const std::string& line) {
        return line.starts_with("    ") && !line.starts_with("     ");
    };
    std::vector<Example> examples;
    const std::vector<std::string> lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!command(lines[i]))
            continue;
        examples.push_back({lines[i].substr(4), {}});
        // Output follows the last command of a block, after a blank line, indented further.
        if (i + 2 >= lines.size() || !lines[i + 1].empty() || !lines[i + 2].starts_with("     "))
            continue;
        std::size_t j = i + 2;
        for (; j < lines.size() && (lines[j].empty() || lines[j].starts_with("     ")); ++j)
            examples.back().output.push_back(lines[j].empty() ? "" : lines[j].substr(4));
        i = j - 1;
    }
    return examples;
}

std::vector<Example> manualExamples(const std::string& text)
{
    std::vector<Example> examples;
    bool inside = false;
    for (const std::string& line : linesOf(text)) {
        if (line == ".nf")
            inside = true;
        else if (line == ".fi")
            inside = false;
        else if (inside)
            examples.push_back({unroff(line), {}});
    }
    return examples;
}

// Whether a code line runs the game or the arena (not the solver, a build tool or a synopsis).
bool runsOurPrograms(const std::string& command)
{
    std::string first = command.substr(0, command.find(' '));
    if (first == "printf" && command.find(" | ") != std::string::npos) {
        const std::string rest = command.substr(command.find(" | ") + 3);
        first = rest.substr(0, rest.find(' '));
    }
    return first == "travolinde" || first == "travolinde-arena"
        || first == "build/release/travolinde" || first == "build/release/travolinde-arena";
}

// The command with our programs' paths in place of the names the documents give them.
std::string located(std::string command)
{
    auto replace = [&command](const std::string& name, const std::string& path) {
        for (std::size_t at = 0; (at = command.find(name, at)) != std::string::npos;) {
            const bool starts = at == 0 || command[at - 1] == ' ';
            const std::size_t end = at + name.size();
            const bool ends = end == command.size() || command[end] == ' ';
            if (starts && ends) {
                command.replace(at, name.size(), "\"" + path + "\"");
                at += path.size() + 2;
            } else {
                at = end;
            }
        }
    };
    replace("build/release/travolinde-arena", TRAVOLINDE_ARENA);
    replace("build/release/travolinde", TRAVOLINDE_BINARY);
    replace("travolinde-arena", TRAVOLINDE_ARENA);
    replace("travolinde", TRAVOLINDE_BINARY);
    return command;
}

struct Ran {
    int status = -1;
    std::string out;
    std::string folder; // where it ran: the files it wrote are there
};

// Runs a command in a folder of its own, with sh as a reader of the documents would.
Ran run(const std::string& command)
{
    static int runs = 0;
    Ran ran;
    ran.folder = ::testing::TempDir() + "travolinde_examples_" + std::to_string(getpid()) + "_"
        + std::to_string(++runs);
    std::filesystem::create_directories(ran.folder);
    const std::string line = "cd \"" + ran.folder + "\" && " + located(command) + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        ran.out.append(buffer, got);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The words of a line, blanks between them not counted.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> found;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

// The arena's report against the lines the README shows: the results as they stand (the seed
// fixes them), the times table by its level, letters and moves only, the closing time line by
// its word alone (times vary from run to run).
// Without the blank lines at either end.
std::vector<std::string> trimmed(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    return lines;
}

void compareArenaReport(const std::vector<std::string>& document, const std::string& out)
{
    const std::vector<std::string> shown = trimmed(document);
    const std::vector<std::string> got = trimmed(linesOf(out));
    ASSERT_EQ(got.size(), shown.size()) << out;
    bool times = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        times = times || shown[i].find("TEMPO PER LETTERA") != std::string::npos;
        const std::vector<std::string> want = words(shown[i]);
        const std::vector<std::string> have = words(got[i]);
        if (!times) {
            EXPECT_EQ(got[i], shown[i]);
        } else if (!want.empty() && want[0] == "TEMPO:") {
            ASSERT_FALSE(have.empty());
            EXPECT_EQ(have[0], "TEMPO:");
        } else if (!want.empty() && std::isdigit(static_cast<unsigned char>(want[0][0]))) {
            ASSERT_GE(have.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(have.begin(), have.begin() + 4),
                std::vector<std::string>(want.begin(), want.begin() + 4));
        } else {
            EXPECT_EQ(got[i], shown[i]);
        }
    }
}

// The examples that take minutes, left to a person: every one of them stays named here.
const std::set<std::string> kSlowExamples = {
    // Eight levels, MAESTRO among them, against all eight: hours.
    "travolinde-arena --all-levels --opponent level:all --seed 1 --csv > arena.csv",
};

// Not examples but the shape of a command line.
const std::set<std::string> kSynopses = {
    "travolinde [--maestro] [--record FILE] [--analysis]",
    "travolinde --help | --version",
};

} // namespace

TEST(DocumentExamples, EveryExampleOfTheGameAndTheArenaRunsOrIsNamedAsSlow)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The arena's examples play thousands of matches: minutes under a sanitizer, for a check of
    // the documents that the other builds make.
    GTEST_SKIP() << "the examples' thousands of matches are left to the builds without sanitizers";
#endif
    std::vector<Example> examples
        = readmeExamples(travolinde::testing::readFile(TRAVOLINDE_SOURCE_DIR "/README.md"));
    for (const char* page : {"/man/travolinde.6", "/man/travolinde-arena.6"}) {
        const std::vector<Example> more = manualExamples(
            travolinde::testing::readFile(std::string(TRAVOLINDE_SOURCE_DIR) + page));
        examples.insert(examples.end(), more.begin(), more.end());
    }
    int ran = 0;
    for (const Example& example : examples) {
        if (!runsOurPrograms(example.command) || kSynopses.contains(example.command)
            || kSlowExamples.contains(example.command))
            continue;
        SCOPED_TRACE(example.command);
        ++ran;
        const Ran result = run(example.command);
        EXPECT_EQ(result.status, 0) << result.out;
        if (!example.output.empty()) {
            compareArenaReport(example.output, result.out);
        } else if (example.command.find(" > ") != std::string::npos) {
            // Written to a file: the file holds what the program wrote, and nothing went to
            // the terminal.
            const std::string file = example.command.substr(example.command.rfind(' ') + 1);
            EXPECT_FALSE(travolinde::testing::readFile(result.folder + "/" + file).empty()) << file;
            EXPECT_EQ(result.out, "");
        } else {
            EXPECT_FALSE(result.out.empty());
        }
        std::filesystem::remove_all(result.folder);
    }
    // The README's pipe and arena examples and the two manual pages' quick ones.
    EXPECT_GE(ran, 4);
}

// What the game's manual page says its pipe example saves: the introduction and the
// information screen.
TEST(DocumentExamples, TheManualPagesTranscriptHoldsTheIntroductionAndTheInformation)
{
    const std::vector<Example> examples
        = manualExamples(travolinde::testing::readFile(TRAVOLINDE_SOURCE_DIR "/man/travolinde.6"));
    ASSERT_FALSE(examples.empty());
    const std::string command = examples.back().command;
    ASSERT_EQ(command, "printf '\\nc\\n\\nd\\n' | travolinde > trascrizione.txt");
    const Ran result = run(command);
    EXPECT_EQ(result.status, 0);
    const std::string transcript
        = travolinde::testing::readFile(result.folder + "/trascrizione.txt");
    EXPECT_NE(transcript.find("INTRODUZIONE AD TRAVOLINDE"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Titolo del programma:"), std::string::npos) << transcript;
    std::filesystem::remove_all(result.folder);
}
