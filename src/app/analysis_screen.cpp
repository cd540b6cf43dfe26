#include "app/analysis_screen.h"

#include "app/game_screen.h"
#include "engine/match_record.h"
#include "platform/console.h"
#include "platform/format.h"

#include <cstdlib>
#include <string>

namespace travolinde {

namespace {

// What perfect play would have made of the match: a what-if, worded apart from the result.
std::string outcomeText(int margin)
{
    if (margin == 0)
        return "GIOCATORE E COMPUTER AVREBBERO PAREGGIATO";
    const int metres = std::abs(margin);
    return format("AVREBBE VINTO %s DI %d %s", margin < 0 ? "IL GIOCATORE" : "IL COMPUTER", metres,
        metres == 1 ? "METRO" : "METRI");
}

} // namespace

std::string analysisText(const MatchAnalysis& analysis)
{
    std::string text = "\n\n ANALISI DELLE TUE MOSSE CONTRO IL GIOCO PERFETTO";
    text += "\n TURNO  LETTERA  MIGLIORE  METRI PERSI";
    int lost = 0;
    int rated = 0;
    int letters = 0;
    for (const MoveVerdict& move : analysis.moves) {
        if (move.side != Side::Player)
            continue;
        ++letters;
        if (!move.proven) {
            text += format("\n %5d  %7c  %8c  %11s", move.turn, move.letter, '-', "NON VALUTATA");
            continue;
        }
        ++rated;
        lost += move.loss;
        text += format("\n %5d  %7c  %8c  %11d", move.turn, move.letter, move.best, move.loss);
    }
    text += format("\n LETTERE VALUTATE: %d SU %d", rated, letters);
    if (rated == letters - 1)
        text += " (L'ALTRA: POSIZIONE TROPPO APERTA PER IL TEMPO DATO)";
    else if (rated < letters)
        text += " (LE ALTRE: POSIZIONE TROPPO APERTA PER IL TEMPO DATO)";
    // A figure over the rated letters is never read as one over all: the unrated stand beside
    // it, and with none rated there is no figure to show.
    const int unrated = letters - rated;
    if (rated > 0)
        text += format(
            "\n METRI PERSI NELLE LETTERE VALUTATE: %d (NON VALUTATE: %d)", lost, unrated);
    else
        text += format("\n METRI PERSI: NESSUNA LETTERA VALUTATA (NON VALUTATE: %d)", unrated);
    if (analysis.firstProven >= 0) {
        const MoveVerdict& from = analysis.moves[analysis.firstProven];
        text += format("\n CON GIOCO PERFETTO DI ENTRAMBI DAL TURNO %d (LETTERA %c DEL %s) IN POI,",
            from.turn, from.letter, from.side == Side::Player ? "GIOCATORE" : "COMPUTER");
        text += "\n " + outcomeText(analysis.perfectMargin) + ".";
    }
    return text;
}

std::string analysisScreen(const Match& match, const MatchAnalysis& analysis)
{
    std::string text = "\n TRAVOLINDE - ANALISI DELLA PARTITA";
    text += format("\n\n DISTANZA TOTALE GIOCATORE> %d METRI - DISTANZA TOTALE COMPUTER> %d METRI",
        match.player().total, match.computer().total);
    text += resultText(match);
    return text + analysisText(analysis);
}

} // namespace travolinde
