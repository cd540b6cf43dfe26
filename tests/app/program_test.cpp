// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"
#include "engine/match.h"
#include "engine/player.h"
#include "levels/level_table.h"
#include "levels/maestro_player.h"
#include "platform/console.h"
#include "platform/random.h"
#include "scripted_random.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

using namespace travolinde;

namespace {

// Rows then columns of A to Z: A in the top left corner, B in the bottom right one, C in the
// last column, the rest on a diagonal.
const std::vector<int> kPlacement = {0, 0, 24, 39, 5, 39, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 8, 7, 9,
    8, 10, 9, 11, 10, 12, 11, 13, 12, 14, 13, 15, 14, 16, 15, 17, 16, 18, 17, 19, 18, 20, 19, 21,
    20, 22, 21, 23, 22, 24, 23, 25};

const std::string kFirstScreen = R"(
                                    TRAVOLINDE                      LIVELLO:(FACILE)

 @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@
 @ A                                                                               @
 @       D                                                                         @
 @         E                                                                       @
 @           F                                                                     @
 @             G                                                                   @
 @               H                                                               C @
 @                 I                                                               @
 @                   J                                                             @
 @                     K                                                           @
 @                       L                                                         @
 @                         M                                                       @
 @                           N                                                     @
 @                             O                                                   @
 @                               P                                                 @
 @                                 Q                                               @
 @                                   R                                             @
 @                                     S                                           @
 @                                       T                                         @
 @                                         U                                       @
 @                                           V                                     @
 @                                             W                                   @
 @                                               X                                 @
 @                                                 Y                               @
 @                                                   Z                             @
 @                                                                               B @
 @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@

 TURNO: 0 - IL GIOCATORE INIZIA PER PRIMO.
 DISTANZA TOTALE GIOCATORE> 0 METRI - DISTANZA TOTALE COMPUTER> 0 METRI
 PERCORSO GIOCATORE: 
 PERCORSO COMPUTER: 
)";

const std::string kStartPrompt
    = "\n PREMI IL TASTO MAIUSCOLE! (Inserisci 0 per il Menu oppure 9 per "
      "l'Uscita dal programma)\n INSERISCI POSIZIONE DI PARTENZA: ";
const std::string kNextPrompt
    = "\n PREMI IL TASTO MAIUSCOLE! (Inserisci 0 per il Menu oppure 9 per "
      "l'Uscita dal programma)\n INSERISCI POSIZIONE DI ARRIVO: ";
const std::string kMenuError
    = "\n\n ERRORE! PUOI SCEGLIERE SOLO UN'OPZIONE TRA a,b,c,d OPPURE UN "
      "LIVELLO DA 1 A 7. RIPROVA!\n Premere un tasto per continuare . . . \n";
const std::string kStarterError = "\n\n ERRORE, DEVI INSERIRE UN NUMERO DA 1 A 3, RIPETI!\n "
                                  "Premere un tasto per continuare . . . \n";
const std::string kNotALetter = "\n ERRORE, IL CARATTERE USATO NON E' UNA LETTERA DELL'ALFABETO IN "
                                "MAIUSCOLE, RIPROVA!\n Premere un tasto per continuare . . . \n";
const std::string kOneLetter = "\n ERRORE, INSERISCI SOLO UNA LETTERA PER VOLTA, RIPROVA!\n "
                               "Premere un tasto per continuare . . . \n";
const std::string kUsed
    = "\n ERRORE, POSIZIONE GIA' USATA. RIPETI!\n Premere un tasto per continuare . . . \n";

struct Session {
    std::string out;
    int status = -1;
    std::vector<std::string> pages; // the transcript cut at every clear
};

std::vector<std::string> pagesOf(const std::string& out)
{
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t at; (at = out.find('\f', start)) != std::string::npos; start = at + 1)
        pages.push_back(out.substr(start, at - start));
    pages.push_back(out.substr(start));
    return pages;
}

Session runWith(std::istream& in, std::ostringstream& out, std::vector<int> script, bool colours)
{
    Console console {&in, &out, colours, false};
    ScriptedRandom random(std::move(script), 7);
    Session run;
    run.status = runProgram(console, random);
    run.out = out.str();
    run.pages = pagesOf(run.out);
    return run;
}

Session play(const std::string& input, std::vector<int> script = kPlacement, bool colours = false)
{
    std::istringstream in(input);
    std::ostringstream out;
    return runWith(in, out, std::move(script), colours);
}

// Input that answers as the transcript goes: the scripted answers for every question but the
// moves, and for each move the first letter still in upper case on the screen just drawn.
class LivePlayer : public std::streambuf {
public:
    LivePlayer(const std::ostringstream& out, std::deque<std::string> answers)
        : out_(out)
        , answers_(std::move(answers))
    {
    }

protected:
    int_type underflow() override
    {
        const std::string transcript = out_.str();
        std::optional<std::string> line;
        if (endsWith(transcript, "PARTENZA: ") || endsWith(transcript, "ARRIVO: "))
            line = firstFreeLetter(transcript);
        else if (!answers_.empty()) {
            line = answers_.front();
            answers_.pop_front();
        }
        if (!line)
            return traits_type::eof();
        line_ = *line + "\n";
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(line_[0]);
    }

private:
    static bool endsWith(const std::string& s, const std::string& end)
    {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }
    static std::string firstFreeLetter(const std::string& transcript)
    {
        const std::string page = transcript.substr(transcript.rfind('\f') + 1);
        std::string board;
        std::istringstream lines(page);
        for (std::string row; std::getline(lines, row);)
            if (row.rfind(" @ ", 0) == 0)
                board += row;
        for (char c = 'A'; c <= 'Z'; ++c)
            if (board.find(c) != std::string::npos)
                return std::string(1, c);
        return "?";
    }
    const std::ostringstream& out_;
    std::deque<std::string> answers_;
    std::string line_;
};

Session playLive(std::deque<std::string> answers, std::vector<int> script = kPlacement)
{
    std::ostringstream out;
    LivePlayer player(out, std::move(answers));
    std::istream in(&player);
    return runWith(in, out, std::move(script), false);
}

int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// The part of a game page above the prompt: the screen itself.
std::string screenOf(const std::string& page)
{
    return page.substr(0, page.find("\n PREMI"));
}

int totalOn(const std::string& screen, const std::string& side)
{
    auto at = screen.find("DISTANZA TOTALE " + side + "> ");
    return std::stoi(screen.substr(at + side.size() + 18));
}

} // namespace

TEST(Program, FirstScreenOfAMatchIsDrawnByteForByte)
{
    Session run = play("\n2\n1\n9\n");
    ASSERT_EQ(run.pages.size(), 5u); // before the first clear, introduction, menu, dialog, game
    EXPECT_EQ(run.pages[4], kFirstScreen + kStartPrompt + "\n");
    EXPECT_EQ(run.status, 0);
}

TEST(Program, StartLetterTurnsLowerCaseOnTheBoardAndInThePath)
{
    Session run = play("\n2\n1\nQ\n9\n");
    ASSERT_EQ(run.pages.size(), 7u);
    // Q stands at row 14, column 16: board line 4 + 14 of the screen, character 3 + 2 * 16.
    const std::string& computerToMove = run.pages[5];
    std::istringstream lines(computerToMove);
    std::vector<std::string> rows;
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    ASSERT_EQ(rows.size(), 35u);
    EXPECT_EQ(rows[18][35], 'q');
    EXPECT_EQ(rows[33], " PERCORSO GIOCATORE: q ");
    EXPECT_EQ(rows[32], " DISTANZA TOTALE GIOCATORE> 0 METRI - DISTANZA TOTALE COMPUTER> 0 METRI");
    // Then the computer opens at level 2 with P, the letter nearest the centre (12, 16).
    EXPECT_NE(run.pages[6].find("\n PERCORSO COMPUTER: p \n" + kNextPrompt), std::string::npos);
    EXPECT_NE(run.pages[6].find(" TURNO: 0 - IL GIOCATORE INIZIA PER PRIMO."), std::string::npos);
}

TEST(Program, MenuRejectsAnythingButAnExactOptionWithoutColouring)
{
    // "x", "1 " with a trailing blank, an empty line and "B" are all refused, then "d" leaves.
    Session run = play("\nx\n\n1 \n\n\n\nB\n\nd\n", kPlacement, true);
    EXPECT_EQ(count(run.out, kMenuError), 4);
    EXPECT_EQ(count(run.out, "\x1b[46;97m"), 0); // level 1's colours never come
    EXPECT_EQ(count(run.out, "SCEGLI L'OPZIONE O IL LIVELLO CHE PREFERISCI: "), 5);
    EXPECT_EQ(run.out.substr(run.out.size() - 13), "PREFERISCI: \n");
    EXPECT_EQ(run.status, 0);
}

TEST(Program, LevelColoursComeBeforeTheDialogAndTheMenuGetsItsOwnBack)
{
    Session run = play("\n5\n1\n0\nd\n", kPlacement, true);
    const std::string level5 = "\x1b[42;97m\x1b[2J\x1b[H"; // color 2F
    const std::string menu = "\x1b[46;93m\x1b[2J\x1b[H"; // color 3E
    auto at5 = run.out.find(level5);
    ASSERT_NE(at5, std::string::npos);
    EXPECT_NE(run.out.find("CHI COMINCIA LA PARTITA?", at5), std::string::npos);
    EXPECT_NE(run.out.find(menu, at5), std::string::npos); // after "0" the menu is recoloured
    EXPECT_EQ(run.out.find('\f'), std::string::npos); // a terminal is cleared by sequences
}

TEST(Program, WhoStartsDialogAsksAgainAfterAWrongAnswer)
{
    Session run = play("\n3\n4\n\n\n\n 1\n\n2\n9\n");
    EXPECT_EQ(count(run.out, kStarterError), 3);
    EXPECT_EQ(count(run.out,
                  "\n\n\n\n\n\n\n TRAVOLINDE\n\n CHI COMINCIA LA PARTITA?\n\n 1> IL GIOCATORE"
                  "\n 2> IL COMPUTER\n 3> SCELTA CASUALE\n\n QUALE SCELTA VUOI FARE? "),
        4);
    // "2": the computer opened, so the first prompt comes after its letter, under turn 0.
    EXPECT_NE(run.out.find(" TURNO: 0 - IL COMPUTER INIZIA PER PRIMO."), std::string::npos);
    EXPECT_NE(run.out.find("LIVELLO:(MEDIO)"), std::string::npos);
}

TEST(Program, RandomStarterTakesOneDrawBeforeThePlacement)
{
    std::vector<int> script = {0};
    script.insert(script.end(), kPlacement.begin(), kPlacement.end());
    Session computer = play("\n2\n3\n9\n", script);
    EXPECT_NE(computer.out.find("IL COMPUTER INIZIA PER PRIMO."), std::string::npos);
    script[0] = 1;
    Session player = play("\n2\n3\n9\n", script);
    EXPECT_EQ(player.pages[4], kFirstScreen + kStartPrompt + "\n");
}

TEST(Program, WrongMovesGetTheirMessagesInOrderAndChangeNothing)
{
    // The player opens; "È" is one character that is no capital letter.
    Session run = play("\n2\n1\n\n\na\n\nAB\n\n A\n\n00\n\n\xc3\x88\n\nA\nA\n\nP\n\n9\n");
    const std::vector<std::string> expected
        = {kNotALetter, kNotALetter, kOneLetter, kOneLetter, kOneLetter, kNotALetter};
    // Pages 4 to 10: the same first screen each time, each with its own error.
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::string& page = run.pages[4 + k];
        EXPECT_EQ(page, kFirstScreen + kStartPrompt + expected[k]) << k;
    }
    // A accepted, the computer opens with P; both are refused at the next prompt. The first
    // prompt of a turn is drawn before the turn counter moves on, so only that number changes.
    std::string before = screenOf(run.pages[12]);
    EXPECT_EQ(run.pages[12], before + kNextPrompt + kUsed);
    before.replace(before.find("TURNO: 0"), 8, "TURNO: 1");
    EXPECT_EQ(run.pages[13], before + kNextPrompt + kUsed);
    EXPECT_EQ(run.pages[14], before + kNextPrompt + "\n");
}

TEST(Program, ZeroGoesBackToAFreshMenuAndNineLeaves)
{
    Session run = play("\n2\n1\nA\n0\n2\n1\n9\n");
    ASSERT_EQ(run.pages.size(), 10u);
    EXPECT_NE(run.pages[7].find("MENU DELLE OPZIONI:"), std::string::npos);
    // The new match has a new placement, all 26 letters free, turn 0 and empty paths.
    const std::string& fresh = run.pages[9];
    EXPECT_NE(screenOf(fresh), kFirstScreen);
    int upper = 0;
    for (char c : screenOf(fresh).substr(0, fresh.find(" TURNO")))
        upper += (c >= 'A' && c <= 'Z') ? 1 : 0;
    EXPECT_EQ(upper, 26 + 10 + 6 + 7); // letters plus TRAVOLINDE, FACILE and LIVELLO
    EXPECT_NE(
        fresh.find(" TURNO: 0 - IL GIOCATORE INIZIA PER PRIMO.\n DISTANZA TOTALE GIOCATORE> 0 "
                   "METRI - DISTANZA TOTALE COMPUTER> 0 METRI\n PERCORSO GIOCATORE: \n PERCORSO "
                   "COMPUTER: \n"),
        std::string::npos);
    EXPECT_EQ(run.pages.back(), screenOf(fresh) + kStartPrompt + "\n");
}

TEST(Program, DOnTheMenuEndsWithALineBreak)
{
    Session run = play("\nd\n");
    EXPECT_EQ(run.pages.size(), 3u);
    EXPECT_EQ(run.out.substr(run.out.size() - 3), ": \n");
}

TEST(Program, WholeMatchesEndWithTheResultAndTheReplayQuestion)
{
    struct Case {
        const char* replay;
        bool again;
    };
    const Case cases[] = {{"s", true}, {"S", true}, {"si", false}, {" s", false}, {"", false}};
    for (const Case& c : cases) {
        for (const char* starter : {"1", "2"}) {
            Session run = playLive({"", "2", starter, c.replay, "d"});
            const std::string last = run.pages[run.pages.size() - (c.again ? 3 : 1)];
            const std::string screen = last.substr(0, last.find("\n FINE GIOCO"));
            ASSERT_NE(screen, last) << starter << c.replay;
            EXPECT_NE(screen.find(" TURNO: 12 - "), std::string::npos);
            EXPECT_EQ(run.out.find(" TURNO: 13"), std::string::npos);
            // 13 letters in each path: 26 characters after each label.
            auto player = screen.substr(screen.find("GIOCATORE: ") + 11);
            EXPECT_EQ(player.substr(0, player.find('\n')).size(), 26u);
            auto computer = screen.substr(screen.find("COMPUTER: ") + 10);
            EXPECT_EQ(computer.size(), 27u);

            int p = totalOn(screen, "GIOCATORE");
            int k = totalOn(screen, "COMPUTER");
            const char* result = p == k ? "\n GIOCATORE E COMPUTER HANNO PAREGGIATO!"
                : k < p                 ? "\n HA VINTO IL COMPUTER!"
                                        : "\n HA VINTO IL GIOCATORE!";
            EXPECT_EQ(last.substr(screen.size()),
                std::string("\n FINE GIOCO PER ESAURIMENTO POSIZIONI!") + result
                    + "\n\n VUOI GIOCARE DI NUOVO?\a (S/N) " + (c.again ? "" : "\n"));
            if (c.again) {
                // The screen is cleared, the menu comes back and "d" leaves.
                EXPECT_EQ(run.pages[run.pages.size() - 2], "");
                EXPECT_NE(run.pages.back().find("MENU DELLE OPZIONI:"), std::string::npos);
            }
            EXPECT_EQ(run.status, 0);
        }
    }
}

TEST(Program, ResultFollowsTheWholeMetreTotals)
{
    struct Case {
        int player, computer;
        const char* message;
    };
    const Case cases[] = {
        {80, 80, "\n GIOCATORE E COMPUTER HANNO PAREGGIATO!"},
        {81, 80, "\n HA VINTO IL COMPUTER!"},
        {79, 80, "\n HA VINTO IL GIOCATORE!"},
    };
    for (const Case& c : cases) {
        Match match;
        match.player().total = c.player;
        match.computer().total = c.computer;
        std::istringstream in("N\n");
        std::ostringstream out;
        Console console {&in, &out, false, false};
        EXPECT_EQ(endMatch(match, console), MatchEnd::Exit);
        EXPECT_EQ(out.str(),
            std::string("\n FINE GIOCO PER ESAURIMENTO POSIZIONI!") + c.message
                + "\n\n VUOI GIOCARE DI NUOVO?\a (S/N) ");
    }
}

// A long search: the waiting message at once, then a dot a second, but only where a person
// watches; a pipe gets the same text however long the search takes. MAESTRO's own search and
// its own tick: its answer to the person's start letter, at 25 free letters, runs to its budget.
TEST(Program, ALongSearchShowsItIsStillWorkingOnlyOnATerminal)
{
    MaestroSettings settings;
    settings.solver.tableBytes = std::size_t {16} << 20;
    settings.letterBudget = std::chrono::milliseconds(2300);
    for (bool terminal : {true, false}) {
        Match match = travolinde::testing::randomMatch(4, kMaestroLevel, Side::Player);
        std::istringstream in("A\n");
        std::ostringstream out;
        Console console {&in, &out, terminal, false};
        MaestroPlayer computer(settings);
        EXPECT_EQ(runMatch(match, console, computer), MatchEnd::Exit);
        const std::string text = out.str();
        const std::size_t at = text.find("\n Un attimo sto pensando...");
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t dots = text.find_first_not_of('.', at + 24) - (at + 24);
        // A tick a second after the first: two in the budget, at least one on a loaded machine.
        if (terminal)
            EXPECT_GE(dots, 4u) << text.substr(at);
        else
            EXPECT_EQ(dots, 3u) << text.substr(at);
    }
}

TEST(Program, EndOfInputAtAnyQuestionEndsLikeD)
{
    const char* inputs[] = {
        "", // at the introduction's key wait, then at the menu
        "\n", // at the menu
        "\nx\n", // at the key wait of the menu error
        "\n2\n", // at the who-starts dialog
        "\n2\n7\n", // at the key wait of the who-starts error
        "\n2\n1\n", // at the first move prompt
        "\n2\n1\nab\n", // at the key wait of a move error
    };
    for (const char* input : inputs) {
        Session run = play(input);
        EXPECT_EQ(run.status, 0) << input;
        EXPECT_EQ(run.out.back(), '\n') << input;
        EXPECT_EQ(run.out.find("\x1b"), std::string::npos);
    }
    Session atReplay = playLive({"", "2", "1"});
    EXPECT_EQ(
        atReplay.out.substr(atReplay.out.size() - 34), "\n\n VUOI GIOCARE DI NUOVO?\a (S/N) \n");
}
