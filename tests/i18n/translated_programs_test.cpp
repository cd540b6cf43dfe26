// SPDX-License-Identifier: GPL-3.0-or-later
// The programs as the locale variables choose their language: the Italian bytes wherever no
// English is asked for, and English that plays the same letters where it is.

#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// Runs `program` with `arguments` under an environment of `variables` only (with PATH, and
// LOCPATH where the run has one: CI runs these again with English and Italian locales made
// there, as on a machine that has them installed), fed `input`; gives back its output,
// standard error included, and the status at its end.
std::string run(const std::string& program, const std::string& variables, const std::string& input,
    const std::string& arguments = "", int* status = nullptr)
{
    const std::string inputPath = travolinde::testing::tempPath("i18n", "input.txt");
    std::ofstream(inputPath, std::ios::binary) << input;
    const char* locales = std::getenv("LOCPATH");
    const std::string installed = locales ? std::string(" LOCPATH='") + locales + "'" : "";
    const std::string command = "env -i PATH=/usr/bin:/bin" + installed + " " + variables + " \""
        + program + "\" " + arguments + " < \"" + inputPath + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int ended = pclose(pipe);
    if (status)
        *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    std::remove(inputPath.c_str());
    return out;
}

// The introduction, both help pages, the information screen, then a match at `level` of a
// player who opens and names the letters in turn; a line that is no letter makes each round
// odd, so a refused letter's key wait falls on every letter in turn. What follows the
// replay question differs with the language's "yes" and is not compared.
std::string session(int level)
{
    std::string input = "\nb\n\n\nc\n\n" + std::to_string(level) + "\n1\n";
    for (int round = 0; round < 30; ++round) {
        for (char c = 'A'; c <= 'Z'; ++c)
            input += std::string(1, c) + "\n";
        input += "-\n";
    }
    return input;
}

// The lines that name the letters taken and the totals, whatever the language says around
// them: from the start to the first replay question.
std::vector<std::string> play(const std::string& transcript, const std::string& replay)
{
    const std::string match = transcript.substr(0, transcript.find(replay));
    static const std::regex path(
        R"(^ (?:PERCORSO (?:GIOCATORE|COMPUTER)|(?:PLAYER|COMPUTER)'S PATH): )");
    static const std::regex total(R"(> (\d+) METR)");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = match.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = match.substr(start, end - start);
        std::smatch found;
        if (std::regex_search(line, found, path))
            lines.push_back(found.suffix());
        // Totals: the numbers only.
        for (auto at = line.cbegin(); std::regex_search(at, line.cend(), found, total);
             at = found.suffix().first)
            lines.push_back(found[1]);
    }
    return lines;
}

// The widest line of `text` in characters: a UTF-8 sequence takes one column.
std::size_t widestLine(const std::string& text)
{
    std::size_t most = 0;
    std::size_t columns = 0;
    for (const char c : text) {
        if (c == '\n') {
            most = std::max(most, columns);
            columns = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++columns;
        }
    }
    return std::max(most, columns);
}

} // namespace

TEST(TranslatedPrograms, TheItalianBytesStayWhereverNoTranslationIsAskedFor)
{
    const std::string input = session(2);
    const std::string plain = run(TRAVOLINDE_TRANSCRIPT, "", input);
    ASSERT_NE(plain.find("INTRODUZIONE AD TRAVOLINDE"), std::string::npos);
    const std::string help = run(TRAVOLINDE_BINARY, "", "", "--help");
    const char* environments[] = {"LANG=C", "LANG=it_IT.UTF-8", "LANG=C LANGUAGE=en",
        "LC_ALL=C LANG=en_US.UTF-8 LANGUAGE=en", "LANG=POSIX LANGUAGE=en", "LANG=fr_FR.UTF-8",
        "LANGUAGE=fr", "LANGUAGE=it:en LANG=en_US.UTF-8",
        "LC_MESSAGES=it_IT.UTF-8 LANG=en_US.UTF-8", "LANG=C.UTF-8",
        "LANG=it_IT.UTF-8 LC_ALL=it_CH.UTF-8"};
    for (const char* environment : environments) {
        EXPECT_EQ(run(TRAVOLINDE_TRANSCRIPT, environment, input), plain) << environment;
        EXPECT_EQ(run(TRAVOLINDE_BINARY, environment, "", "--help"), help) << environment;
    }
}

TEST(TranslatedPrograms, EnglishPlaysWholeMatchesAtEveryLevelWithTheSameLettersAsItalian)
{
    for (int level = 1; level <= 7; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string input = session(level);
        const std::string italian = run(TRAVOLINDE_TRANSCRIPT, "", input);
        for (const char* environment : {"LANG=en_US.UTF-8", "LANGUAGE=en"}) {
            SCOPED_TRACE(environment);
            const std::string english = run(TRAVOLINDE_TRANSCRIPT, environment, input);
            for (const char* text : {"INTRODUCTION TO TRAVOLINDE", "-INTRODUCTION: ALL THIS GAME",
                     "-HOW THE GAME WORKS:", "-VETERAN LEVEL:", "-AUTHOR'S NOTE:",
                     "Title of the program:", "OPTIONS MENU:", "WHO STARTS THE MATCH?",
                     "ENTER YOUR STARTING POSITION: ", "GAME OVER: NO POSITIONS LEFT!",
                     "DO YOU WANT TO PLAY AGAIN?\a (Y/N) "})
                EXPECT_NE(english.find(text), std::string::npos) << text;
            EXPECT_EQ(english.find("PERCORSO"), std::string::npos);
            EXPECT_EQ(english.find("Premere"), std::string::npos);
            const std::vector<std::string> played = play(english, "DO YOU WANT TO PLAY AGAIN?");
            // Thirteen letters each, every total after every letter.
            EXPECT_GT(played.size(), 26u * 2);
            EXPECT_EQ(played, play(italian, "VUOI GIOCARE DI NUOVO?"));
            // No line wider than the widest Italian one.
            std::size_t widest = 0;
            for (const std::string* text : {&italian, &english}) {
                std::size_t longest = 0;
                std::size_t start = 0;
                for (std::size_t end; (end = text->find('\n', start)) != std::string::npos;
                     start = end + 1)
                    longest = std::max(longest, end - start);
                if (text == &italian)
                    widest = longest;
                else
                    EXPECT_LE(longest, widest);
            }
        }
    }
}

TEST(TranslatedPrograms, EachProgramsUsageSaysHowTheLanguageIsChosenInThatLanguage)
{
    struct Case {
        const char* program;
        const char* italian;
        const char* english;
    };
    const Case cases[] = {
        {TRAVOLINDE_BINARY, "Uso: travolinde [OPZIONI]", "Usage: travolinde [OPTIONS]"},
        {TRAVOLINDE_ARENA, "Uso: travolinde-arena [OPZIONI]", "Usage: travolinde-arena [OPTIONS]"},
        {TRAVOLINDE_SOLVE, "Uso: travolinde-solve", "Usage: travolinde-solve"},
#ifdef TRAVOLINDE_SERVER_BINARY
        {TRAVOLINDE_SERVER_BINARY, "Uso: travolinde-server [OPZIONE]",
            "Usage: travolinde-server [OPTION]"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        int status = -1;
        const std::string italian = run(c.program, "LANG=C", "", "--help", &status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(italian.starts_with(c.italian)) << italian;
        EXPECT_NE(italian.find("LANGUAGE, LC_ALL,\nLC_MESSAGES e LANG"), std::string::npos);
        const std::string english = run(c.program, "LANG=en_US.UTF-8", "", "--help", &status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(english.starts_with(c.english)) << english;
        EXPECT_NE(english.find("asked for by LANGUAGE, LC_ALL,\nLC_MESSAGES and LANG"),
            std::string::npos);
        EXPECT_EQ(english.find("Exit status:") != std::string::npos,
            italian.find("Stato d'uscita:") != std::string::npos);
        for (const char* word : {"Uso:", "Stato", " il ", " la ", " per ", " se "})
            EXPECT_EQ(english.find(word), std::string::npos) << word << " in:\n" << english;
        // A terminal's 80 columns in either language, counted in characters: the Italian
        // text's accents take two bytes and one column.
        EXPECT_LE(widestLine(italian), 80u) << italian;
        EXPECT_LE(widestLine(english), 80u) << english;
        // The licence, named in the words of each.
        const std::string version = run(c.program, "LANG=C", "", "--version", &status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(version.find("Licenza GPL-3.0-or-later"), std::string::npos) << version;
        EXPECT_NE(version.find("COPYING"), std::string::npos) << version;
        const std::string licence = run(c.program, "LANG=en_US.UTF-8", "", "--version", &status);
        EXPECT_NE(licence.find("License GPL-3.0-or-later"), std::string::npos) << licence;
        EXPECT_NE(licence.find("NO WARRANTY"), std::string::npos) << licence;
        EXPECT_LE(widestLine(version), 80u) << version;
        EXPECT_LE(widestLine(licence), 80u) << licence;
    }
}

// A wrong command line is answered in the language asked for, its complaint included.
TEST(TranslatedPrograms, TheCommandLinesComplaintsAreInTheLanguageAskedFor)
{
    struct Case {
        const char* program;
        const char* arguments;
        const char* italian;
        const char* english;
    };
    const Case cases[] = {
        {TRAVOLINDE_BINARY, "--record", "l'opzione '--record' vuole un valore",
            "option '--record' needs a value"},
        {TRAVOLINDE_ARENA, "--matches 0", "numero di partite non valido: '0'",
            "number of matches not valid: '0'"},
        {TRAVOLINDE_ARENA, "--records=", "l'opzione '--records' vuole il nome di un file",
            "option '--records' needs a file name"},
        {TRAVOLINDE_ARENA, "--csv=1", "l'opzione '--csv' non vuole un valore",
            "option '--csv' takes no value"},
        {TRAVOLINDE_SOLVE, "--budget 0", "tempo non valido: '0' (secondi, piu' di zero)",
            "time not valid: '0' (seconds, more than zero)"},
        {TRAVOLINDE_SOLVE, "--nothing", "opzione sconosciuta: '--nothing'",
            "unknown option: '--nothing'"},
        // A value with a percent sign is said as it was typed.
        {TRAVOLINDE_SOLVE, "--shard 100%s", "parte non valida: '100%s'",
            "shard not valid: '100%s'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        int status = -1;
        const std::string italian = run(c.program, "LANG=C", "", c.arguments, &status);
        EXPECT_EQ(status, 2);
        EXPECT_NE(italian.find(c.italian), std::string::npos) << italian;
        const std::string english = run(c.program, "LANG=en_US.UTF-8", "", c.arguments, &status);
        EXPECT_EQ(status, 2);
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        EXPECT_NE(english.find("Try '"), std::string::npos) << english;
    }
}
