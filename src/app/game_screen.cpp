// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_screen.h"

#include "engine/match.h"
#include "engine/result.h"
#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/messages.h"

#include <array>

namespace travolinde {

namespace {

// The level's part of the title, right-aligned so it ends flush with the frame.
std::string levelTitle(int number)
{
    const Level* level = findLevel(number);
    // An unknown level number leaves the title line with the game's name alone.
    if (!level)
        return "";
    // TRANSLATORS: the game screen's title: the level's name.
    const std::string text = format(tr("LIVELLO:(%s)"), tr(level->name.data()));
    // The field follows 36 spaces and the 10 letters of the name: 36 + 10 + 38 = 84, the width of
    // the frame line with its leading space.
    constexpr std::size_t kWidth = 38;
    // The sizes are unsigned, so a text longer than the field must be caught before subtracting;
    // otherwise the padding would wrap round to a huge count. Such a text gets no padding and runs
    // past the frame.
    return std::string(kWidth > text.size() ? kWidth - text.size() : 0, ' ') + text;
}

void appendPath(std::string& text, const std::array<char, kPathLength>& path)
{
    for (char letter : path) {
        int i = letterIndex(letter);
        // Entries that are not letters, such as blanks in the path, give a negative index and are
        // left out together with their space.
        if (i >= 0) {
            text += static_cast<char>('a' + i);
            text += ' ';
        }
    }
}

} // namespace

// Appends at the current end of `text` without indenting the first line, so the caller has to
// write the line break and the leading space before it.
void appendTotalsAndPaths(std::string& text, const Match& match)
{
    const int playerTotal = match.player().total;
    const int computerTotal = match.computer().total;
    // TRANSLATORS: the totals in metres; the Italian screen says METRI even for 1.
    text += format(trn("DISTANZA TOTALE GIOCATORE> %d METRI", "DISTANZA TOTALE GIOCATORE> %d METRI",
                       static_cast<unsigned long>(playerTotal)),
        playerTotal);
    text += format(
        trn(" - DISTANZA TOTALE COMPUTER> %d METRI", " - DISTANZA TOTALE COMPUTER> %d METRI",
            static_cast<unsigned long>(computerTotal)),
        computerTotal);
    text += "\n ";
    text += tr("PERCORSO GIOCATORE: ");
    appendPath(text, match.player().path);
    text += "\n ";
    text += tr("PERCORSO COMPUTER: ");
    appendPath(text, match.computer().path);
}

std::string renderGameScreen(const Match& match, int turn)
{

    // Each board row is a space, '@', a space, two characters per cell and a closing '@'. Forty
    // cells make 84 characters, matching this line's space and 83 signs; a change to the cell
    // spacing must change this count too.
    const std::string rule = " " + std::string(83, '@');
    std::string text;
    text.reserve(4096);
    text += "\n                                    TRAVOLINDE";
    text += levelTitle(match.level);
    text += "\n\n";
    text += rule + "\n";
    for (const auto& row : match.board) {
        text += " @ ";
        for (char cell : row) {
            const int i = letterIndex(cell);
            // The index test comes first so that `isFree` is never asked about a cell without a
            // letter. Only the drawn character changes: the board in `match` keeps its own.
            text += i >= 0 && !match.isFree(i) ? lowerLetter(i) : cell;
            text += ' ';
        }
        text += "@\n";
    }
    text += rule;
    text += "\n\n " + format(tr("TURNO: %d"), turn);
    text += match.opener == Side::Player ? tr(" - IL GIOCATORE INIZIA PER PRIMO.")
                                         : tr(" - IL COMPUTER INIZIA PER PRIMO.");
    text += "\n ";
    appendTotalsAndPaths(text, match);
    text += "\n";
    return text;
}

std::string resultText(const Match& match)
{
    std::string text = "\n ";
    text += tr("FINE GIOCO PER ESAURIMENTO POSIZIONI!");
    text += "\n ";
    switch (matchResult(match)) {
    case Result::Draw:
        return text + tr("GIOCATORE E COMPUTER HANNO PAREGGIATO!");
    case Result::ComputerWins:
        return text + tr("HA VINTO IL COMPUTER!");
    case Result::PlayerWins:
        return text + tr("HA VINTO IL GIOCATORE!");
    }
    // Reached only if the result matches none of the cases; the end message then stands without a
    // winner.
    return text;
}

void drawGameScreen(const Match& match, int turn, Console& console)
{
    // The window is cleared first because the rendered text holds no clearing of its own.
    clearScreen(console);
    // The board's text is the same for every window that can show it.
    showScreen(console, [text = renderGameScreen(match, turn)](int, int) { return text; });
}

} // namespace travolinde
