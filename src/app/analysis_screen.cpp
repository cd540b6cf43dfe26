// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis_screen.h"

#include "app/game_screen.h"
#include "engine/match_record.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/messages.h"

#include <cstdlib>
#include <string>

namespace travolinde {

namespace {

// What perfect play would have made of the match: a what-if, worded apart from the result.
std::string outcomeText(int margin)
{
    // A margin of zero has a sentence of its own, because the two forms below each name a winner
    // and a distance.
    if (margin == 0)
        return tr("GIOCATORE E COMPUTER AVREBBERO PAREGGIATO");
    // The sign only picks the winner and the sentence prints the bare distance: a margin of -3
    // reads as the player winning by 3 metres, and 3 as the computer winning by 3.
    const int metres = std::abs(margin);
    const auto n = static_cast<unsigned long>(metres);
    return margin < 0 ? format(trn("AVREBBE VINTO IL GIOCATORE DI %d METRO",
                                   "AVREBBE VINTO IL GIOCATORE DI %d METRI", n),
               metres)
                      : format(trn("AVREBBE VINTO IL COMPUTER DI %d METRO",
                                   "AVREBBE VINTO IL COMPUTER DI %d METRI", n),
                          metres);
}

} // namespace

// Walks the moves once, adding a row for each player letter and keeping three tallies that the
// closing lines depend on. The computer's moves are skipped, yet stay in `moves`, so an index into
// that vector is a pick number and not a row number.
std::string analysisText(const MatchAnalysis& analysis)
{
    std::string text = "\n\n ";
    text += tr("ANALISI DELLE TUE MOSSE CONTRO IL GIOCO PERFETTO");
    text += "\n ";
    // TRANSLATORS: the table's heading; its columns are 5, 7, 8 and 11 characters wide, two
    // spaces apart, each heading flush right over its column.
    text += tr("TURNO  LETTERA  MIGLIORE  METRI PERSI");
    int lost = 0;
    int rated = 0;
    int letters = 0;
    for (const MoveVerdict& move : analysis.moves) {
        if (move.side != Side::Player)
            continue;
        ++letters;
        // An unproven move still holds its defaults, a blank best letter and a loss of 0. Printed
        // as they stand they would look like a faultless choice, so the row shows a dash and words
        // instead, and the loss stays out of the sum.
        if (!move.proven) {
            text += format(
                "\n %5d  %7c  %8c  %11s", move.turn, move.letter, '-', tr("NON VALUTATA"));
            continue;
        }
        ++rated;
        lost += move.loss;
        // With a loss of 0 the best letter is the one taken, so both columns show the same letter
        // even when other letters were equally good.
        text += format("\n %5d  %7c  %8c  %11d", move.turn, move.letter, move.best, move.loss);
    }
    text += "\n " + format(tr("LETTERE VALUTATE: %d SU %d"), rated, letters);
    // Exactly one unrated letter takes the singular wording, as with 12 rated out of 13; two or
    // more take the plural, and none adds nothing.
    if (rated == letters - 1)
        text += tr(" (L'ALTRA: POSIZIONE TROPPO APERTA PER IL TEMPO DATO)");
    else if (rated < letters)
        text += tr(" (LE ALTRE: POSIZIONE TROPPO APERTA PER IL TEMPO DATO)");
    // A figure over the rated letters is never read as one over all: the unrated stand beside
    // it, and with none rated there is no figure to show.
    const int unrated = letters - rated;
    if (rated > 0)
        text += "\n "
            + format(
                tr("METRI PERSI NELLE LETTERE VALUTATE: %d (NON VALUTATE: %d)"), lost, unrated);
    else
        text += "\n "
            + format(tr("METRI PERSI: NESSUNA LETTERA VALUTATA (NON VALUTATE: %d)"), unrated);
    // -1 means that no position was proven, so this test must come before the value is used as an
    // index. The first proven pick may be the computer's, which has no row in the table above;
    // hence the two wordings.
    if (analysis.firstProven >= 0) {
        const MoveVerdict& from = analysis.moves[analysis.firstProven];
        text += "\n "
            + format(from.side == Side::Player
                    ? tr(
                        "CON GIOCO PERFETTO DI ENTRAMBI DAL TURNO %d (LETTERA %c DEL GIOCATORE) IN "
                        "POI,")
                    : tr("CON GIOCO PERFETTO DI ENTRAMBI DAL TURNO %d (LETTERA %c DEL COMPUTER) IN "
                         "POI,"),
                from.turn, from.letter);
        text += "\n " + outcomeText(analysis.perfectMargin) + ".";
    }
    return text;
}

std::string analysisScreen(const Match& match, const MatchAnalysis& analysis)
{
    std::string text = "\n ";
    text += tr("TRAVOLINDE - ANALISI DELLA PARTITA");
    const int playerTotal = match.player().total;
    const int computerTotal = match.computer().total;
    text += "\n\n "
        + format(trn("DISTANZA TOTALE GIOCATORE> %d METRI", "DISTANZA TOTALE GIOCATORE> %d METRI",
                     static_cast<unsigned long>(playerTotal)),
            playerTotal)
        + format(
            trn(" - DISTANZA TOTALE COMPUTER> %d METRI", " - DISTANZA TOTALE COMPUTER> %d METRI",
                static_cast<unsigned long>(computerTotal)),
            computerTotal);
    // Both appended texts begin with their own line breaks, so none is added between the parts.
    text += resultText(match);
    return text + analysisText(analysis);
}

} // namespace travolinde
