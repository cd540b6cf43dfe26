// Each program's manual page names every option of its command line.

#include "app/options.h"
#include "arena/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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
    std::ifstream file(std::string(TRAVOLINDE_MAN_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The option as roff writes it, every hyphen escaped.
std::string roff(const std::string& option)
{
    std::string text;
    for (char c : option)
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    return text;
}

} // namespace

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
