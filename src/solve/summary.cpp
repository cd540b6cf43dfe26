// SPDX-License-Identifier: GPL-3.0-or-later
#include "solve/summary.h"

#include "ai/openings.h"
#include "levels/maestro_player.h"
#include "platform/format.h"
#include "solve/board_solution.h"
#include "solve/solve_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <map>
#include <tuple>
#include <utility>

namespace travolinde::solve {

namespace {

// The start letter whose nearest other letter is nearest; among equals the first.
int nearestPairLetter(const Match& match)
{
    int best = 0;
    // Starts above the squared distances compared below, so the first pair takes its place.
    int bestSquare = 1 << 30;
    for (int i = 0; i < kLetters; ++i)
        for (int j = 0; j < kLetters; ++j) {
            if (i == j)
                continue;
            const int dr = letterCell(match, i).row - letterCell(match, j).row;
            const int dc = letterCell(match, i).col - letterCell(match, j).col;
            // Squared distances order the pairs as true ones would, in whole numbers. Each pair
            // comes up in both orders, and the strict comparison keeps the first: if letters 3 and
            // 7 are the closest, best becomes 3 at i = 3, and the tie at i = 7 changes nothing.
            if (dr * dr + dc * dc < bestSquare) {
                bestSquare = dr * dr + dc * dc;
                best = i;
            }
        }
    return best;
}

// The held-out comparison over the boards' losses, one row a board, one column a rule (the
// last MAESTRO's when `names` ends with it).
std::optional<HeldOut> heldOut(
    const std::vector<std::vector<int>>& losses, const std::vector<std::string>& names)
{
    const int boards = static_cast<int>(losses.size());
    // The split needs boards on both sides: a single board would give chosenOn = 0 and make mean
    // divide by zero. Three boards split into 2 and 1.
    if (boards < 3)
        return std::nullopt;
    HeldOut held;
    // Rounds down, so 10 boards give 6 to choose on and 4 to judge on. The rows arrive in the
    // order of the board map, so the split does not depend on the order of the input lines.
    held.chosenOn = boards * 2 / 3;
    held.judgedOn = boards - held.chosenOn;
    // Mean loss of one column over the rows from `from` up to, not including, `to`; the range must
    // not be empty.
    const auto mean = [&](std::size_t rule, int from, int to) {
        double sum = 0.0;
        for (int b = from; b < to; ++b)
            sum += losses[static_cast<std::size_t>(b)][rule];
        return sum / (to - from);
    };
    held.maestro = names.back() == "maestro";
    // Both the number of rules that compete and, as MAESTRO's column is the last, the index of
    // that column. With four rules and MAESTRO it is 4, and the loop below stops before MAESTRO,
    // which is only compared, never chosen.
    const std::size_t rules = names.size() - (held.maestro ? 1 : 0);
    std::size_t chosen = 0;
    // Only the first part of the boards is looked at here; on a tie the rule named earlier stays.
    for (std::size_t rule = 1; rule < rules; ++rule)
        if (mean(rule, 0, held.chosenOn) < mean(chosen, 0, held.chosenOn))
            chosen = rule;
    held.rule = names[chosen];
    held.ruleChosen = mean(chosen, 0, held.chosenOn);
    held.ruleJudged = mean(chosen, held.chosenOn, boards);
    if (held.maestro) {
        held.maestroChosen = mean(rules, 0, held.chosenOn);
        held.maestroJudged = mean(rules, held.chosenOn, boards);
    }
    return held;
}

} // namespace

int maestroLetter(const Match& board)
{
    // About a second of one thread's search on an idle machine (some 15 M nodes a second),
    // counted in nodes: the same letter on every machine and under any load, so that the
    // lines of a run and its summary do not depend on where and when they were made.
    constexpr std::uint64_t kOpeningNodes = 15'000'000;
    // A copy, so that the level and the opener can be set without touching the caller's match.
    Match match = board;
    match.level = 8;
    match.opener = Side::Computer;
    MaestroSettings settings;
    // Its own search, not the opening rule it now plays: the choice the rules are compared with.
    settings.openingRule = nullptr;
    // One thread goes with the node budget: several threads would share their work in an order
    // that changes with timing, and the letter could change with it.
    settings.solver.threads = 1;
    settings.solver.nodeBudget = kOpeningNodes;
    MaestroPlayer maestro(settings);
    MatchObserver quiet;
    const Answer answer = maestro.choose(match, Side::Computer, true, quiet);
    return answer.letter;
}

const std::vector<std::string>& ruleNames()
{
    static const std::vector<std::string> names {"nearest", "centre", "quadrant", "frame"};
    return names;
}

int ruleLetter(const std::string& rule, const Match& match)
{
    if (rule == "nearest")
        return nearestPairLetter(match);
    if (rule == "centre")
        return letterIndex(openCentre(match));
    if (rule == "quadrant")
        return letterIndex(openQuadrant(match));
    if (rule == "frame")
        return letterIndex(openFrame(match));
    // Any other name ends here, "maestro" too; addRuleLosses gets MAESTRO's letter another way and
    // does not ask for it here.
    return -1;
}

namespace {

// Each board once, by seed, letters and number.
using BoardKey = std::tuple<std::uint64_t, int, int>;

// The boards of the lines of `in`: a solved line wins over an unsolved one, one with every value
// over one with the best. Each line that cannot be used adds "riga N: why" to `complaints`.
std::map<BoardKey, BoardSolution> readBoards(std::istream& in, std::vector<std::string>& complaints)
{
    // Ordered by seed, then letters, then number. summarise walks the boards in this order, which
    // fixes which of them fall in each part of the held-out comparison.
    std::map<BoardKey, BoardSolution> boards;
    std::string line;
    // Unusable lines are counted too, so N in a complaint is the line's place in the input, from
    // 1.
    for (int number = 1; std::getline(in, line); ++number) {
        const ReadLine read = readSolutionLine(line);
        if (!read.solution) {
            complaints.push_back("riga " + std::to_string(number) + ": " + read.error);
            continue;
        }
        const BoardSolution& solution = *read.solution;
        const auto key = std::make_tuple(solution.seed, solution.letterCount, solution.board);
        // emplace leaves an entry that is already there alone, so after a repeat `kept` is the
        // earlier line and the test below decides between the two.
        auto [place, added] = boards.emplace(key, solution);
        const BoardSolution& kept = place->second;
        // An unsolved entry gives way to any later line; a solved one with the best value only to
        // a solved one with every value; otherwise the first stays. Lines of one board in the
        // order unsolved, best, all, best leave the third.
        if (!added
            && (!kept.solved()
                || (solution.solved() && kept.values == Values::best
                    && solution.values == Values::all)))
            place->second = solution;
    }
    return boards;
}

// What each rule's start letter gives away on a whole solved board, added to its figures; the
// losses of the rules whose letter is exact, in the rules' order.
std::vector<int> addRuleLosses(const BoardSolution& solution, std::vector<RuleLoss>& rules)
{
    // The lower bound stands for the exact margin, which is why summarise passes only solved
    // boards.
    const int margin = solution.margin().lower;
    const Match match = matchOnCells(solution.cells);
    std::vector<int> boardLosses;
    for (RuleLoss& rule : rules) {
        // MAESTRO's letter comes from the line when it is recorded there (0 or more); only
        // otherwise is the search of maestroLetter run, by far the slowest step of a summary.
        const int letter = rule.name != "maestro" ? ruleLetter(rule.name, match)
            : solution.maestro >= 0               ? solution.maestro
                                                  : maestroLetter(match);
        // Skipping a rule leaves boardLosses shorter than the list of rules, and summarise tells
        // by that length that the board cannot join the held-out comparison.
        if (!solution.letters[letter].proven())
            continue;
        // With a margin of 12 and a letter worth 9 the loss is 3; a loss of 0 means the letter is
        // as good as the best and counts in `best`.
        const int loss = margin - solution.letters[letter].lower;
        ++rule.boards;
        rule.metres += loss;
        rule.best += loss == 0 ? 1 : 0;
        rule.worst = std::max(rule.worst, loss);
        boardLosses.push_back(loss);
    }
    return boardLosses;
}

// The margins' count, range, median, mean and standard deviation (divisor n - 1).
void addMarginFigures(std::vector<int> margins, Summary& summary)
{
    summary.boards = static_cast<int>(margins.size());
    // Without margins the other figures keep their zeros, and nothing below divides by n = 0.
    if (margins.empty())
        return;
    std::sort(margins.begin(), margins.end());
    const std::size_t n = margins.size();
    summary.lowest = margins.front();
    summary.highest = margins.back();
    // The margins are sorted by now. Of 2, 4, 7, 9 the median is (4 + 7) / 2.0 = 5.5; of three
    // margins it is the one at index 1.
    summary.median = n % 2 == 1 ? margins[n / 2] : (margins[n / 2 - 1] + margins[n / 2]) / 2.0;
    double sum = 0.0;
    for (int margin : margins)
        sum += margin;
    summary.mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (int margin : margins)
        squares += (margin - summary.mean) * (margin - summary.mean);
    // A single margin has no spread to estimate, and n - 1 would be 0.
    summary.spread = n > 1 ? std::sqrt(squares / static_cast<double>(n - 1)) : 0.0;
}

} // namespace

Summary summarise(std::istream& in, const SummaryOptions& options)
{
    Summary summary;
    const std::map<BoardKey, BoardSolution> boards = readBoards(in, summary.complaints);

    // The order of these names is the order of summary.rules and of the columns in `losses`.
    // MAESTRO must be last, as heldOut looks for it only there.
    std::vector<std::string> names = ruleNames();
    if (options.maestro)
        names.push_back("maestro");
    for (const std::string& name : names)
        summary.rules.push_back({name});

    std::vector<int> margins;
    // Per whole board where every rule's letter is exact, in order: each rule's loss.
    std::vector<std::vector<int>> losses;
    for (const auto& [key, solution] : boards) {
        // Still unsolved after readBoards has merged the lines, so no solved line for this board
        // was read.
        if (!solution.solved()) {
            ++summary.unsolved;
            continue;
        }
        const int margin = solution.margin().lower;
        margins.push_back(margin);
        ++summary.margins[margin];
        (margin > 0 ? summary.wins : margin == 0 ? summary.draws : summary.losses) += 1;
        // A cut board has already counted in the margins and in the wins, draws and losses; it
        // leaves only the comparison of the rules.
        if (solution.letterCount < kLetters) {
            ++summary.cutBoards;
            summary.cutLetters = std::max(summary.cutLetters, solution.letterCount);
            continue;
        }
        std::vector<int> boardLosses = addRuleLosses(solution, summary.rules);
        // A shorter row would shift its columns: with the second rule missing, the third one's
        // loss would be read as the second's. Such a board still counts in the figures of the
        // rules that did have an exact value.
        if (boardLosses.size() == summary.rules.size())
            losses.push_back(std::move(boardLosses));
    }
    summary.heldOut = heldOut(losses, names);
    addMarginFigures(std::move(margins), summary);
    return summary;
}

namespace {

double percent(int part, int whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

// The margins in bins of whole metres, at most about 30 rows, each bar up to 50 marks.
std::string histogram(const Summary& summary)
{
    if (summary.margins.empty())
        return {};
    const int range = summary.highest - summary.lowest + 1;
    // Rounds up, to keep within 30 rows: a range of 30 gives width 1, a range of 31 gives width 2
    // and 16 rows.
    const int width = (range + 29) / 30;
    std::map<int, int> bins;
    // Bins start from the lowest margin, so the offset divided is never negative and rounds down
    // for negative margins too. With lowest -7 and width 3, margin -3 has offset 4 and falls in
    // the bin of -4.
    for (const auto& [margin, count] : summary.margins)
        bins[summary.lowest + (margin - summary.lowest) / width * width] += count;
    int tallest = 0;
    // Reading bins[from] adds a zero for an empty bin, so gaps between margins keep a row of their
    // own.
    for (int from = summary.lowest; from <= summary.highest; from += width)
        tallest = std::max(tallest, bins[from]);
    std::string text = " ISTOGRAMMA DEI MARGINI (metri)\n";
    for (int from = summary.lowest; from <= summary.highest; from += width) {
        const int count = bins[from];
        const std::string label
            = width == 1 ? format("%d", from) : format("%d..%d", from, from + width - 1);
        // Rounds up, so that a bin with any board shows at least one mark: with a tallest bin of
        // 200, a count of 1 gives 249 / 200 = 1 and the tallest itself gives 50.
        const int marks = tallest > 0 ? (count * 50 + tallest - 1) / tallest : 0;
        text += format(" %9s %6d ", label.c_str(), count);
        text += std::string(static_cast<std::size_t>(marks), '#');
        text += '\n';
    }
    return text;
}

} // namespace

std::string summaryText(const Summary& summary)
{
    std::string text = format("\n TRAVOLINDE SOLVE: %d tavole risolte", summary.boards);
    if (summary.unsolved > 0)
        text += format(", %d non risolte (fuori dal conto)", summary.unsolved);
    text += "\n\n CHI APRE, CON IL GIOCO PERFETTO DI ENTRAMBI\n";
    text += "  TAVOLE    VINCE     PARI    PERDE\n";
    text += format(
        " %7d %8d %8d %8d\n", summary.boards, summary.wins, summary.draws, summary.losses);
    text += format(" %7s %7.1f%% %7.1f%% %7.1f%%\n", "", percent(summary.wins, summary.boards),
        percent(summary.draws, summary.boards), percent(summary.losses, summary.boards));
    text += "\n MARGINE DI CHI APRE (metri)\n";
    text += "   MEDIA  MEDIANA  DEV.ST.   MINIMO  MASSIMO\n";
    text += format(" %7.2f %8.1f %8.2f %8d %8d\n", summary.mean, summary.median, summary.spread,
        summary.lowest, summary.highest);

    // The table of letters appears if at least one rule has a board; its rows then include rules
    // with none, as zeros.
    bool anyRule = false;
    for (const RuleLoss& rule : summary.rules)
        anyRule = anyRule || rule.boards > 0;
    if (anyRule) {
        text += "\n LETTERA DI PARTENZA: METRI PERSI RISPETTO ALLA MIGLIORE\n";
        text += " REGOLA       TAVOLE   MEDIA  MIGLIORE  MASSIMO\n";
        for (const RuleLoss& rule : summary.rules)
            text += format(" %-10s %8d %7.2f %8.1f%% %8d\n", rule.name.c_str(), rule.boards,
                rule.mean(), percent(rule.best, rule.boards), rule.worst);
    }
    if (summary.cutBoards > 0 && !anyRule)
        text += format("\n Nessuna tabella delle lettere di partenza: le tavole sono tagliate a %d "
                       "lettere\n (--letters), e le regole scelgono tra tutte le 26.\n",
            summary.cutLetters);
    if (const auto& held = summary.heldOut) {
        text += format("\n LA REGOLA SCELTA SU %d TAVOLE, GIUDICATA SULLE ALTRE %d\n",
            held->chosenOn, held->judgedOn);
        text += " REGOLA        SCELTA  GIUDIZIO   (metri persi in media)\n";
        text += format(
            " %-10s %9.2f %9.2f\n", held->rule.c_str(), held->ruleChosen, held->ruleJudged);
        if (held->maestro) {
            text += format(
                " %-10s %9.2f %9.2f\n", "maestro", held->maestroChosen, held->maestroJudged);
            // Equal means count as not losing less, so a tie prints the second sentence.
            text += held->ruleJudged < held->maestroJudged
                ? format(
                    " Sulle tavole tenute da parte %s perde meno di MAESTRO.\n", held->rule.c_str())
                : format(" Sulle tavole tenute da parte %s non perde meno di MAESTRO.\n",
                    held->rule.c_str());
        }
    }
    if (!summary.margins.empty()) {
        text += '\n';
        text += histogram(summary);
    }
    return text;
}

std::string summaryCsv(const Summary& summary)
{
    // Several tables in one text, each with its own header and parted by blank lines, so a reader
    // must split them first.
    std::string text = "boards,unsolved,wins,draws,losses,mean,median,spread,lowest,highest\n";
    text += format("%d,%d,%d,%d,%d,%.4f,%.1f,%.4f,%d,%d\n", summary.boards, summary.unsolved,
        summary.wins, summary.draws, summary.losses, summary.mean, summary.median, summary.spread,
        summary.lowest, summary.highest);
    text += "\nrule,boards,mean_loss,best,worst\n";
    // `best` is a count of boards here, where summaryText prints a percentage.
    for (const RuleLoss& rule : summary.rules)
        text += format("%s,%d,%.4f,%d,%d\n", rule.name.c_str(), rule.boards, rule.mean(), rule.best,
            rule.worst);
    if (const auto& held = summary.heldOut) {
        text += "\nheld_out,chosen_boards,judged_boards,chosen_mean_loss,judged_mean_loss\n";
        text += format("%s,%d,%d,%.4f,%.4f\n", held->rule.c_str(), held->chosenOn, held->judgedOn,
            held->ruleChosen, held->ruleJudged);
        if (held->maestro)
            text += format("maestro,%d,%d,%.4f,%.4f\n", held->chosenOn, held->judgedOn,
                held->maestroChosen, held->maestroJudged);
    }
    // One row for each margin that occurred, without the bins of the histogram.
    text += "\nmargin,boards\n";
    for (const auto& [margin, count] : summary.margins)
        text += format("%d,%d\n", margin, count);
    return text;
}

} // namespace travolinde::solve
