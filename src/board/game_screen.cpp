#include "board/game_screen.h"

#include "board/match.h"
#include "platform/console.h"

#include <array>
#include <string_view>

namespace travolinde {

namespace {

// The level text after the title, each 38 characters so it ends flush with the frame.
constexpr std::array<std::string_view, 8> kLevelTexts = {
    "",
    "                  LIVELLO:(ELEMENTARE)",
    "                      LIVELLO:(FACILE)",
    "                       LIVELLO:(MEDIO)",
    "                        LIVELLO:(ALTO)",
    "                    LIVELLO:(ESPERTO1)",
    "                    LIVELLO:(ESPERTO2)",
    "                    LIVELLO:(PROVETTO)",
};

void appendPath(std::string& text, const std::array<char, kPathLength>& path)
{
    for (char letter : path) {
        int i = letterIndex(letter);
        if (i >= 0) {
            text += static_cast<char>('a' + i);
            text += ' ';
        }
    }
}

} // namespace

void lowerUsedLetters(Match& match)
{
    // One used letter at a time over the whole board: each cell still meets the used letters
    // in letter order, and the board is walked in runs the compiler can widen.
    for (int i = 0; i < kLetters; ++i) {
        if (match.available[i] != 0)
            continue;
        const char upper = match.upperLetters[i];
        const char lower = match.lowerLetters[i];
        for (auto& row : match.board)
            for (char& cell : row)
                cell = cell == upper ? lower : cell;
    }
}

std::string renderGameScreen(Match& match)
{
    lowerUsedLetters(match);

    const std::string rule = " " + std::string(83, '@');
    std::string text;
    text.reserve(4096);
    text += "\n                                    TRAVOLINDE";
    if (match.level >= 1 && match.level <= 7)
        text += kLevelTexts[match.level];
    text += "\n\n";
    text += rule + "\n";
    for (const auto& row : match.board) {
        text += " @ ";
        for (char cell : row) {
            text += cell;
            text += ' ';
        }
        text += "@\n";
    }
    text += rule;
    text += "\n\n TURNO: " + std::to_string(match.turn);
    text += match.starter == 1 ? " - IL GIOCATORE INIZIA PER PRIMO."
                               : " - IL COMPUTER INIZIA PER PRIMO.";
    text += "\n DISTANZA TOTALE GIOCATORE> " + std::to_string(match.playerTotal) + " METRI";
    text += " - DISTANZA TOTALE COMPUTER> " + std::to_string(match.computerTotal) + " METRI";
    text += "\n PERCORSO GIOCATORE: ";
    appendPath(text, match.playerPath);
    text += "\n PERCORSO COMPUTER: ";
    appendPath(text, match.computerPath);
    text += "\n";
    return text;
}

void drawGameScreen(Match& match, Console& console)
{
    clearScreen(console);
    write(console, renderGameScreen(match));
}

} // namespace travolinde
