#include "app/analysis_screen.h"

#include "engine/match_record.h"
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace travolinde {

namespace {

template <typename... Args> std::string format(const char* pattern, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

std::string outcomeText(int margin)
{
    if (margin == 0)
        return "GIOCATORE E COMPUTER PAREGGIANO";
    const int metres = std::abs(margin);
    return format("VINCE %s DI %d %s", margin < 0 ? "IL GIOCATORE" : "IL COMPUTER", metres,
        metres == 1 ? "METRO" : "METRI");
}

} // namespace

std::string analysisText(const MatchAnalysis& analysis)
{
    std::string text = "\n\n ANALISI DELLE TUE MOSSE CONTRO IL GIOCO PERFETTO";
    text += "\n TURNO  LETTERA  MIGLIORE  METRI PERSI";
    int lost = 0;
    int unproven = 0;
    for (const MoveVerdict& move : analysis.moves) {
        if (move.side != Side::Player)
            continue;
        if (!move.proven) {
            ++unproven;
            continue;
        }
        lost += move.loss;
        text += format("\n %5d  %7c  %8c  %11d", move.turn, move.letter, move.best, move.loss);
    }
    if (unproven > 0)
        text += format("\n LETTERE NON VALUTATE (POSIZIONE TROPPO APERTA): %d", unproven);
    text += format("\n METRI PERSI IN TUTTO: %d", lost);
    if (analysis.firstProven >= 0)
        text += format("\n CON IL GIOCO PERFETTO DI ENTRAMBI DAL TURNO %d: ",
                    analysis.moves[analysis.firstProven].turn)
            + outcomeText(analysis.perfectMargin) + "!";
    return text;
}

void showAnalysis(const Match& match, Console& console)
{
    write(console, "\n\n UN ATTIMO, ANALIZZO LA PARTITA...");
    console.out->flush();
    solver::SolverOptions options;
    options.tableBytes = kAnalysisTableBytes;
    solver::Solver solver(options);
    const MatchAnalysis analysis
        = analyseMatch(recordOf(match, false), solver, kGameAnalysisBudget);
    write(console, analysisText(analysis));
}

} // namespace travolinde
