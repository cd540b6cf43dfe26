// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzer's seed sessions: each is played through the real program, with the
// generator fed from the session's first line, and saved as the bytes the fuzz target reads.
//
//   travolinde_fuzz_corpus DIR
//
// A session's answers are given in order at each question. At a move prompt "*" names the
// first free letter on the screen, "-" the first used one, and "**" goes on naming free
// letters until the match asks something else. Answers that run out end the input.

#include "app/program.h"
#include "platform/console.h"

#include "fuzz_session.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace travolinde;

namespace {

struct Session {
    const char* name;
    std::string generator;
    std::vector<std::string> answers;
};

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The first letter, in alphabetical order, standing on the last screen in upper case (free)
// or in lower case (used).
std::string letterOnScreen(const std::string& transcript, bool free)
{
    const std::size_t page = transcript.rfind('\f');
    std::string_view screen(transcript);
    screen.remove_prefix(page == std::string::npos ? 0 : page);
    std::array<bool, 26> present {};
    std::size_t at = 0;
    while ((at = screen.find("\n @ ", at)) != std::string_view::npos) {
        at += 4;
        for (std::size_t k = at; k < screen.size() && screen[k] != '\n'; ++k) {
            const char c = screen[k];
            if (free && c >= 'A' && c <= 'Z')
                present[c - 'A'] = true;
            if (!free && c >= 'a' && c <= 'z')
                present[c - 'a'] = true;
        }
    }
    for (int i = 0; i < 26; ++i)
        if (present[i])
            return std::string(1, static_cast<char>('A' + i));
    return "?";
}

// Hands the program its next answer when it asks, from what it has just written.
struct ScriptedInput final : std::streambuf {
    const std::string* transcript = nullptr;
    const std::vector<std::string>* answers = nullptr;
    std::size_t next = 0;
    std::string line;
    std::string recorded;

    int_type underflow() override
    {
        const bool movePrompt = endsWith(*transcript, "INSERISCI POSIZIONE DI PARTENZA: ")
            || endsWith(*transcript, "INSERISCI POSIZIONE DI ARRIVO: ");
        while (next < answers->size() && (*answers)[next] == "**" && !movePrompt)
            ++next;
        if (next >= answers->size())
            return traits_type::eof();
        std::string answer = (*answers)[next];
        if (answer != "**")
            ++next;
        if (movePrompt && (answer == "*" || answer == "**"))
            answer = letterOnScreen(*transcript, true);
        else if (movePrompt && answer == "-")
            answer = letterOnScreen(*transcript, false);
        line = answer + "\n";
        recorded += line;
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(line[0]);
    }
};

struct Transcript final : std::streambuf {
    std::string text;
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
};

// Bytes that put A in the top left corner, B in the bottom right one and then make C
// collide with A before it lands.
const std::string kCorners = std::string("\x00\x00\x18\x27\x00\x00\x05\x05", 8);

const std::vector<Session> kSessions = {
    {"level1_player_first", "level one", {"", "1", "1", "**", "n"}},
    {"level2_computer_first", "level two", {"", "2", "2", "**", "N"}},
    {"level3_random_starter", "level three", {"", "3", "3", "**", "s", "d"}},
    {"level4_replay", "level four", {"", "4", "1", "**", "S", "4", "2", "**", ""}},
    {"level5_whole_match", "level five", {"", "5", "2", "**", "no"}},
    {"level6_whole_match", "level six", {"", "6", "1", "**", "si"}},
    {"level7_whole_match", "level seven", {"", "7", "2", "**", " s"}},
    {"level7_player_first", "", {"", "7", "1", "**", "s", "7", "3", "**", "n"}},
    {"corner_letters", kCorners, {"", "1", "3", "**", "n"}},
    {"menu_errors", "menu",
        {"", "a", "", "e", "", "8", "", "0", "", "11", "", "", "", " 1", "", "b", "", "", "c", "",
            "d"}},
    {"starter_errors", "starter", {"", "2", "0", "", "4", "", "", "", "12", "", "1", "9"}},
    {"move_errors", "moves",
        {"", "1", "1", "AB", "", "a", "", "", "", "\xc3\x88", "", "00", "", " A", "", "*", "-", "",
            "*", "*", "-", "", "z", "", "9"}},
    {"back_to_menu", "menu again", {"", "2", "1", "*", "*", "0", "3", "2", "0", "d"}},
    {"exit_at_start", "exit", {"", "1", "1", "9"}},
    {"exit_mid_match", "exit later", {"", "6", "2", "*", "*", "*", "9"}},
    {"input_ends_mid_match", "the end", {"", "5", "1", "*", "*", "*"}},
    {"input_ends_at_pause", "pause", {"", "1", "1", "?"}},
    {"crlf_lines", "crlf", {"\r", "1\r", "1\r", "A\r", "B\r", "9\r"}},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const Session& session : kSessions) {
        Transcript transcript;
        ScriptedInput input;
        input.transcript = &transcript.text;
        input.answers = &session.answers;
        std::istream in(&input);
        std::ostream out(&transcript);
        Console console {&in, &out, false, false};
        fuzz::ByteRandom random(session.generator);
        runProgram(console, random);

        const std::string bytes = session.generator + "\n" + input.recorded;
        // Check the saved bytes replay as a whole session under the fuzz target's rules.
        fuzz::runSession(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const std::string path = std::string(argv[1]) + "/" + session.name;
        std::ofstream(path, std::ios::binary) << bytes;
        std::printf("%-24s %5zu bytes, %7zu bytes of output\n", session.name, bytes.size(),
            transcript.text.size());
    }
    return 0;
}
