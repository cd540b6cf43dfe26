// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis_screen.h"
#include "app/game_screen.h"
#include "engine/match.h"

#include <gtest/gtest.h>

#include <string>

using namespace travolinde;

namespace {

// The turn comes from integer division, so two picks share one: picks 0 and 1 give turn 0, and
// pick 6 gives turn 3. The defaults for `best` and `loss` suit a letter that was not proven.
MoveVerdict verdict(int pick, Side side, char letter, bool proven, char best = ' ', int loss = 0)
{
    return {pick, pick / 2, side, letter, best, loss, proven};
}

} // namespace

// Every letter of the player has its row, rated or not; the computer's letters have none. The
// last lines count the rated letters and say, as a what-if, where perfect play starts.
TEST(AnalysisScreen, RowsForEveryLetterOfThePlayerThenWhatPerfectPlayWouldHaveDone)
{
    MatchAnalysis analysis;
    // The player holds the even picks. Of its four letters only E and G are proven, hence 2 SU 4,
    // and their losses add up to 2 + 0 = 2. The computer's H loses 1 metre, which must stay out of
    // that sum, just as its unproven B must stay out of the unrated count.
    analysis.moves = {
        verdict(0, Side::Player, 'A', false),
        verdict(1, Side::Computer, 'B', false),
        verdict(2, Side::Player, 'C', false),
        verdict(3, Side::Computer, 'D', true, 'D'),
        verdict(4, Side::Player, 'E', true, 'F', 2),
        verdict(5, Side::Computer, 'H', true, 'K', 1),
        verdict(6, Side::Player, 'G', true, 'G', 0),
    };
    // An index into `moves`: entry 3 is the computer's D, in turn 3 / 2 = 1, which the what-if
    // line names.
    analysis.firstProven = 3;
    // The sign picks the winner, negative for the player, and the text prints the size without it.
    analysis.perfectMargin = -3;
    EXPECT_EQ(analysisText(analysis),
        "\n\n ANALISI DELLE TUE MOSSE CONTRO IL GIOCO PERFETTO"
        "\n TURNO  LETTERA  MIGLIORE  METRI PERSI"
        "\n     0        A         -  NON VALUTATA"
        "\n     1        C         -  NON VALUTATA"
        "\n     2        E         F            2"
        "\n     3        G         G            0"
        "\n LETTERE VALUTATE: 2 SU 4 (LE ALTRE: POSIZIONE TROPPO APERTA PER IL TEMPO DATO)"
        "\n METRI PERSI NELLE LETTERE VALUTATE: 2 (NON VALUTATE: 2)"
        "\n CON GIOCO PERFETTO DI ENTRAMBI DAL TURNO 1 (LETTERA D DEL COMPUTER) IN POI,"
        "\n AVREBBE VINTO IL GIOCATORE DI 3 METRI.");

    struct Case {
        int margin;
        const char* outcome;
    };
    // A tie, the singular METRO for exactly 1, and a negative margin whose minus sign must not be
    // printed.
    const Case outcomes[] = {
        {0, "\n GIOCATORE E COMPUTER AVREBBERO PAREGGIATO."},
        {1, "\n AVREBBE VINTO IL COMPUTER DI 1 METRO."},
        {-12, "\n AVREBBE VINTO IL GIOCATORE DI 12 METRI."},
    };
    analysis.firstProven = 0;
    // Only the flags change: A and C keep a loss of 0, so the count rises to 4 SU 4 while the
    // metres lost stay at 2.
    for (MoveVerdict& move : analysis.moves)
        move.proven = true;
    for (const Case& c : outcomes) {
        analysis.perfectMargin = c.margin;
        const std::string text = analysisText(analysis);
        EXPECT_TRUE(text.ends_with(std::string("\n CON GIOCO PERFETTO DI ENTRAMBI DAL TURNO 0 "
                                               "(LETTERA A DEL GIOCATORE) IN POI,")
            + c.outcome))
            << text;
        // The line end right after 4 SU 4 matters: with every letter rated, the bracketed note
        // about the others has to disappear.
        EXPECT_NE(text.find("\n LETTERE VALUTATE: 4 SU 4\n METRI PERSI NELLE LETTERE VALUTATE: 2 "
                            "(NON VALUTATE: 0)\n"),
            std::string::npos)
            << text;
    }

    // One letter left unrated is named alone.
    analysis.moves[0].proven = false;
    // Moved by hand to stay in step with the flags, since pick 0 is no longer proven.
    analysis.firstProven = 1;
    EXPECT_NE(analysisText(analysis).find("\n LETTERE VALUTATE: 3 SU 4 (L'ALTRA: POSIZIONE TROPPO "
                                          "APERTA PER IL TEMPO DATO)\n"),
        std::string::npos)
        << analysisText(analysis);

    // Nothing proven: no what-if at all, and no metres lost over no letter.
    analysis.firstProven = -1;
    // The losses stay in the entries, E still carrying 2, so the text must go by `proven` and not
    // by a nonzero loss.
    for (MoveVerdict& move : analysis.moves)
        move.proven = false;
    // Matching the end of the text also shows that no what-if follows, although `perfectMargin`
    // still holds -12 from the loop.
    EXPECT_TRUE(analysisText(analysis).ends_with("\n LETTERE VALUTATE: 0 SU 4 (LE ALTRE: POSIZIONE "
                                                 "TROPPO APERTA PER IL TEMPO DATO)"
                                                 "\n METRI PERSI: NESSUNA LETTERA VALUTATA "
                                                 "(NON VALUTATE: 4)"));
}

// The end of a match: under the board on a pipe and without the analysis, and at the head of
// the analysis's own screen, with both totals, on a terminal.
TEST(AnalysisScreen, TheResultFollowsTheTotalsAndHeadsTheAnalysisOnItsOwnScreen)
{
    struct Case {
        int player;
        int computer;
        const char* result;
    };
    // The totals are distances, so the lower one wins: 41 against 40 gives the match to the
    // computer.
    const Case cases[] = {
        {40, 40,
            "\n FINE GIOCO PER ESAURIMENTO POSIZIONI!\n GIOCATORE E COMPUTER HANNO PAREGGIATO!"},
        {41, 40, "\n FINE GIOCO PER ESAURIMENTO POSIZIONI!\n HA VINTO IL COMPUTER!"},
        {39, 40, "\n FINE GIOCO PER ESAURIMENTO POSIZIONI!\n HA VINTO IL GIOCATORE!"},
    };
    MatchAnalysis analysis;
    analysis.moves = {verdict(0, Side::Player, 'A', false)};
    for (const Case& c : cases) {
        Match match;
        match.player().total = c.player;
        match.computer().total = c.computer;
        EXPECT_EQ(resultText(match), c.result);
        // The analysis part is built with `analysisText` itself, so this pins only the heading,
        // the totals and the order of the parts; the wording of the analysis is checked in the
        // test above.
        EXPECT_EQ(analysisScreen(match, analysis),
            "\n TRAVOLINDE - ANALISI DELLA PARTITA\n\n DISTANZA TOTALE GIOCATORE> "
                + std::to_string(c.player) + " METRI - DISTANZA TOTALE COMPUTER> "
                + std::to_string(c.computer) + " METRI" + c.result + analysisText(analysis));
    }
}
