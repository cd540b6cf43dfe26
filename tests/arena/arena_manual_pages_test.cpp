// SPDX-License-Identifier: GPL-3.0-or-later
// Each program's manual page names every option of its command line and no other, and lists
// exactly the exit statuses of the program's table; and no page glues two words together.

#include "app/options.h"
#include "arena/command_line.h"
#include "platform/exit_status.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The options a usage text lists: the words starting with "-" at the head of its lines.
std::set<std::string> listedOptions(const std::string& usage)
{
    std::set<std::string> options;
    const std::regex option(R"(^  (-h, )?(--?[a-z-]+))", std::regex::multiline);
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2]);
        if ((*it)[1].matched)
            options.insert("-h");
    }
    return options;
}

std::string page(const std::string& name)
{
    return travolinde::testing::readFile(std::string(TRAVOLINDE_MAN_DIR) + "/" + name);
}

// The option as roff writes it, every hyphen escaped.
std::string roff(const std::string& option)
{
    std::string text;
    for (char c : option)
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    return text;
}

// The text of section `title` of a page, up to the next section.
std::string section(const std::string& text, const std::string& title)
{
    const std::size_t start = text.find("\n.SH " + title + "\n");
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("\n.SH ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// What a regular expression's first group catches in every match over `text`.
std::set<std::string> caught(const std::string& text, const std::string& pattern)
{
    std::set<std::string> found;
    const std::regex expression(pattern, std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
         it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

struct Program {
    std::string page;
    std::string usage;
    std::span<const travolinde::ExitStatus> statuses;
};

const Program kPrograms[] = {
    {"travolinde.6", travolinde::usageText(), travolinde::kExitStatuses},
    {"travolinde-arena.6", travolinde::arena::helpText(), travolinde::arena::kExitStatuses},
};

} // namespace

// An option the page describes in its list of options (a ".TP" item) is one the program has.
TEST(ManualPages, DescribeNoOptionTheProgramLacks)
{
    for (const Program& program : kPrograms) {
        const std::string options = section(page(program.page), "OPZIONI");
        ASSERT_FALSE(options.empty()) << program.page;
        const std::set<std::string> listed = listedOptions(program.usage);
        for (const std::string& option :
            caught(options, R"(^\.TP[^\n]*\n\.BI? ((\\-)+[a-z\\-]+))")) {
            std::string plain;
            for (std::size_t i = 0; i < option.size(); ++i)
                if (option[i] != '\\')
                    plain += option[i];
            EXPECT_TRUE(listed.contains(plain)) << program.page << " describes " << plain;
        }
    }
}

// The statuses a page lists in bold in its exit status section are those of the program's
// table, which its usage text lists too.
TEST(ManualPages, ListTheExitStatusesOfTheirProgram)
{
    for (const Program& program : kPrograms) {
        const std::string statuses = section(page(program.page), "STATO D\\(aqUSCITA");
        ASSERT_FALSE(statuses.empty()) << program.page;
        std::set<std::string> expected;
        for (const travolinde::ExitStatus& row : program.statuses) {
            expected.insert(std::to_string(row.status));
            EXPECT_NE(
                program.usage.find("\n  " + std::to_string(row.status) + " "), std::string::npos)
                << program.usage;
        }
        // A status opens a paragraph or follows the one before it after a semicolon; other
        // figures in bold there (the key 9) are no status.
        EXPECT_EQ(caught(statuses, R"((?:^\.PP|^\.SH [^\n]*|;)\n\.B ([0-9]+)$)"), expected)
            << program.page;
    }
}

TEST(ManualPages, NameEveryOptionOfTheirProgram)
{
    const struct {
        std::string page;
        std::string usage;
    } programs[] = {
        {"travolinde.6", travolinde::usageText()},
        {"travolinde-arena.6", travolinde::arena::helpText()},
    };
    for (const auto& program : programs) {
        const std::string text = page(program.page);
        ASSERT_FALSE(text.empty()) << program.page;
        const std::set<std::string> options = listedOptions(program.usage);
        EXPECT_TRUE(options.contains("--help")) << program.usage;
        for (const std::string& option : options)
            EXPECT_NE(text.find(roff(option)), std::string::npos)
                << program.page << " does not name " << option;
    }
}

// The arguments of a line of roff: words split at blanks, a quoted one kept whole.
std::vector<std::string> roffArguments(const std::string& line)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
        } else if (line[at] == '"') {
            const std::size_t end = line.find('"', at + 1);
            arguments.push_back(line.substr(at + 1, end - at - 1));
            at = end == std::string::npos ? line.size() : end + 1;
        } else {
            std::size_t end = at;
            // An escaped blank ("\ ") belongs to its word.
            while (end < line.size() && (line[end] != ' ' || line[end - 1] == '\\'))
                ++end;
            arguments.push_back(line.substr(at, end - at));
            at = end;
        }
    }
    return arguments;
}

// The macros that set their arguments in two fonts by turns write them with no blank between:
// a word after a punctuation mark (".BR \-\-version , la scelta") reads ",la" on the page.
// A blank that belongs there must be inside quotes or escaped.
TEST(ManualPages, GlueNoWordToAPunctuationMark)
{
    for (const auto& entry : std::filesystem::directory_iterator(TRAVOLINDE_MAN_DIR)) {
        if (entry.path().extension() != ".6")
            continue;
        std::istringstream lines(travolinde::testing::readFile(entry.path().string()));
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            static const std::regex alternating(R"(^\.(BR|RB|IR|RI|BI|IB) )");
            if (!std::regex_search(line, alternating))
                continue;
            const std::vector<std::string> arguments = roffArguments(line.substr(4));
            for (std::size_t i = 1; i < arguments.size(); ++i) {
                const std::string& before = arguments[i - 1];
                const char last = before.back();
                const char first = arguments[i].front();
                // A colon may join an option to its value (start:S).
                const bool punctuation = last == ',' || last == ';' || last == ')';
                EXPECT_FALSE(punctuation && std::isalpha(static_cast<unsigned char>(first)))
                    << entry.path().filename().string() << ":" << number << ": " << line;
            }
        }
    }
}

// The pages' synopses give both programs -h, --help and --version, and both versions are the
// same release.
TEST(ManualPages, BothProgramsTakeTheHelpAndVersionTheirPagesShow)
{
    using Action = travolinde::CommandLine::Action;
    EXPECT_EQ(travolinde::parseCommandLine({"-h"}).action, Action::Help);
    EXPECT_EQ(travolinde::parseCommandLine({"--help"}).action, Action::Help);
    EXPECT_EQ(travolinde::parseCommandLine({"--version"}).action, Action::Version);
    for (const char* help : {"-h", "--help"}) {
        const auto parsed = travolinde::arena::parseArguments({help}, 1);
        EXPECT_TRUE(parsed.help && !parsed.version && parsed.error.empty()) << help;
    }
    const auto parsed = travolinde::arena::parseArguments({"--version"}, 1);
    EXPECT_TRUE(parsed.version && !parsed.help && parsed.error.empty());

    const std::string game = travolinde::versionText();
    const std::string arena = travolinde::arena::versionText();
    ASSERT_TRUE(game.starts_with("travolinde ")) << game;
    ASSERT_TRUE(arena.starts_with("travolinde-arena ")) << arena;
    EXPECT_EQ(arena.substr(arena.find(' ')), game.substr(game.find(' ')));
    for (const char* page : {"travolinde.6", "travolinde-arena.6"}) {
        const std::string synopsis
            = section(travolinde::testing::readFile(std::string(TRAVOLINDE_MAN_DIR) + "/" + page),
                "SINTASSI");
        EXPECT_NE(synopsis.find("\\-\\-version"), std::string::npos) << page;
    }
}

// Every program whose usage text is translated says in its page's environment section which
// variables choose the language, each as the head of an item, as the usage text names them.
TEST(ManualPages, NameTheVariablesThatChooseTheLanguage)
{
    for (const std::string name : {"travolinde.6", "travolinde-arena.6", "travolinde-solve.6"}) {
        const std::string environment = section(page(name), "AMBIENTE");
        ASSERT_FALSE(environment.empty()) << name << " has no environment section";
        std::string heads;
        for (const std::string& head : caught(environment, R"(^\.TP[^\n]*\n\.BR? ([^\n]*)$)"))
            heads += head + "\n";
        for (const std::string variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            EXPECT_TRUE(std::regex_search(heads, std::regex("\\b" + variable + "\\b")))
                << name << " does not list " << variable << " among:\n"
                << heads;
    }
}
