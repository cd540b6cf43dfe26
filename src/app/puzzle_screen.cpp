// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/puzzle_screen.h"

#include "app/game_screen.h"
#include "engine/match.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "solver/solver.h"

#include <cctype>

namespace travolinde {

namespace {

// Puts the separator before each letter but the first: "ACF" becomes "A, C, F", and an empty list
// stays empty.
std::string letters(const std::string& list)
{
    std::string text;
    for (const char letter : list) {
        if (!text.empty())
            text += ", ";
        text += letter;
    }
    return text;
}

} // namespace

// Makes two screens from one board. Before the answer it ends with the question and its prompt;
// after it, the best letters are marked and the text stops on a fresh line, where puzzleVerdict's
// text is appended.
std::string puzzleScreen(
    const puzzles::Puzzle& puzzle, const std::string& title, bool answered, int chosen)
{
    const Match match = puzzles::puzzleMatch(puzzle);
    const Position& p = match.position;
    std::string rule(1, ' ');
    rule.append(83, '@');
    std::string text = "\n TRAVOLINDE - ";
    text += title;
    text += '\n';
    text += rule;
    text += '\n';
    for (const auto& row : match.board) {
        text += " @";
        for (const char cell : row) {
            const int i = letterIndex(cell);
            // Cells that are not letters have a negative index, so that test must come before the
            // loss is looked up. Nothing is marked until the question has been answered, or the
            // board would give the solution away.
            const bool answer = answered && i >= 0 && puzzle.loss[static_cast<std::size_t>(i)] == 0;
            // The best mark is tested first: a right choice shows '>' like the other best letters,
            // and '*' appears only on a choice that loses metres.
            text += answer ? '>' : i >= 0 && i == chosen ? '*' : ' ';
            // Letters already used are shown in lower case, which tells them from the free ones.
            text += i >= 0 && !p.isFree(i) ? lowerLetter(i) : cell;
        }
        text += " @\n";
    }
    text += rule;
    text += "\n\n ";
    appendTotalsAndPaths(text, match);
    text += "\n ";
    if (answered)
        return text;
    // moverLast is an index from 'a': 3 prints as 'd', in lower case like the used letters on the
    // board.
    text += format(p.mover == Side::Player
            ? tr("TOCCA AL GIOCATORE, CHE E' SULLA %c. LETTERE LIBERE: %d.")
            : tr("TOCCA AL COMPUTER, CHE E' SULLA %c. LETTERE LIBERE: %d."),
        static_cast<char>('a' + p.moverLast), p.freeCount());
    text += "\n ";
    text += tr("TROVA UNA LETTERA CHE NON PERDE METRI RISPETTO AL GIOCO PERFETTO.");
    text += "\n\n ";
    text += tr("QUALE LETTERA SCEGLI? (0 PER USCIRE) ");
    return text;
}

// chosen must be the index of a free letter; runPuzzleOfTheDay checks this before calling.
std::string puzzleVerdict(const puzzles::Puzzle& puzzle, int chosen)
{
    const int loss = puzzles::letterLoss(puzzle, chosen);
    const char letter = static_cast<char>('A' + chosen);
    std::string text;
    if (loss == 0)
        text += format(tr("GIUSTO! LA %c NON PERDE NEMMENO UN METRO."), letter);
    else
        text += format(trn("LA %c COSTA %d METRO RISPETTO AL GIOCO PERFETTO.",
                           "LA %c COSTA %d METRI RISPETTO AL GIOCO PERFETTO.",
                           static_cast<unsigned long>(loss)),
            letter, loss);
    text += "\n ";
    text += format(tr("LE LETTERE MIGLIORI (> SULLA TAVOLA): %s"), letters(puzzle.answers).c_str());
    text += "\n ";
    // Cheapest first, in lines that fit the board's width.
    std::string costs = tr("METRI PERSI DA OGNI LETTERA:");
    // Offset in costs where the current line begins. A line is broken once it is longer than 72,
    // and an entry such as " A 12" adds at most 5, so entries never carry a line past 77.
    std::size_t lineStart = 0;
    // Going through the metres outside and the letters inside sorts by cost, then by alphabet:
    // losses A 3, B 0, C 3 give "B 0 A 3 C 3". A loss outside 0 to 99 is not listed.
    for (int metres = 0; metres < 100; ++metres)
        for (int i = 0; i < kLetters; ++i)
            if (puzzle.loss[static_cast<std::size_t>(i)] == metres) {
                if (costs.size() - lineStart > 72) {
                    costs += "\n ";
                    lineStart = costs.size();
                }
                costs += ' ';
                costs += static_cast<char>('A' + i);
                costs += ' ';
                costs += std::to_string(metres);
            }
    text += costs;
    text += "\n ";
    text += format(tr("IL GIOCO PERFETTO: %s"), letters(puzzle.line).c_str());
    text += "\n ";
    return text;
}

// Asks until a free letter is given, shows its verdict once and ends. Every way out returns 0,
// which main uses as the exit status.
int runPuzzleOfTheDay(Console& console, const puzzles::Date& date)
{
    clearScreen(console);
    write(console, "\n ");
    write(console, tr("UN ATTIMO, PREPARO IL PROBLEMA DEL GIORNO..."));
    // Puts the message on the screen before the solver starts working.
    console.out->flush();
    // One thread and a small table: the same puzzle as the page's, in a moment.
    solver::SolverOptions options;
    options.tableBytes = std::size_t {64} << 20;
    solver::Solver solver(options);
    const auto puzzle = puzzles::puzzleOfTheDay(date, solver);
    // A day without a puzzle is an ordinary outcome, not a failure, so the status is still 0.
    if (!puzzle) {
        write(console, "\n ");
        write(console, tr("NESSUN PROBLEMA PER OGGI."));
        write(console, "\n");
        return 0;
    }
    const std::string title
        = format(tr("IL PROBLEMA DEL GIORNO %s"), puzzles::dateText(date).c_str());
    for (;;) {
        clearScreen(console);
        showScreen(console, [&](int, int) { return puzzleScreen(*puzzle, title); });
        const auto line = readLine(console);
        if (!line || *line == "0" || *line == "9")
            return 0;
        // Either case is accepted: "d" and "D" both give 3. An empty or longer answer becomes -1.
        // The cast to unsigned char is needed because toupper is undefined for other negative
        // values.
        const int chosen = line->size() == 1
            ? letterIndex(static_cast<char>(std::toupper(static_cast<unsigned char>((*line)[0]))))
            : -1;
        if (chosen >= 0 && puzzle->position.isFree(chosen)) {
            clearScreen(console);
            showScreen(console, [&](int, int) {
                std::string text = puzzleScreen(*puzzle, title, true, chosen);
                text += puzzleVerdict(*puzzle, chosen);
                return text;
            });
            pauseForKey(console);
            return 0;
        }
        write(console, "\n\n ");
        // Free letters have returned above, so an index of 0 or more here can only be a used
        // letter.
        write(console,
            chosen >= 0 ? tr("ERRORE, LETTERA GIA' USATA, RIPETI!")
                        : tr("ERRORE, DEVI INSERIRE UNA LETTERA LIBERA, RIPETI!"));
        write(console, "\n ");
        // Without this wait the clear at the top of the loop would wipe the message before it
        // could be read.
        pauseForKey(console);
    }
}

} // namespace travolinde
