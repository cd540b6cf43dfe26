// SPDX-License-Identifier: GPL-3.0-or-later
#include "solve/board_solution.h"

#include "solver/playouts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace travolinde::solve {

bool BoardSolution::solved() const
{
    // In this mode letters known only to be no better do not matter: with one letter at exactly 3
    // and the rest at most 3, the margin is 3 and the board is solved.
    if (values == Values::best)
        return margin().proven();
    return std::all_of(letters.begin(), letters.begin() + letterCount,
        [](const LetterValue& value) { return value.proven(); });
}

LetterValue BoardSolution::margin() const
{
    // The opener takes the best letter, so the margin is at least the largest lower bound and at
    // most the largest upper one: [2,5] and [4,4] give [4,5].
    LetterValue margin {-kWidestMargin, -kWidestMargin};
    for (int i = 0; i < letterCount; ++i) {
        const LetterValue& value = letters[i];
        margin.lower = std::max(margin.lower, value.lower);
        margin.upper = std::max(margin.upper, value.upper);
    }
    return margin;
}

int BoardSolution::best() const
{
    if (!solved())
        return -1;
    // On a solved board the margin's bounds meet, so its lower one is the value. The first letter
    // whose lower bound reaches it wins a tie; a letter known only as at most that value is passed
    // over, even if it might equal it.
    const int value = margin().lower;
    for (int i = 0; i < letterCount; ++i)
        if (letters[i].lower == value)
            return i;
    return -1;
}

bool operator==(const BoardSolution& a, const BoardSolution& b)
{
    // Only the letters in play are compared. Counts are checked first, so the range taken from a
    // fits b as well.
    return a.seed == b.seed && a.board == b.board && a.cells == b.cells
        && a.letterCount == b.letterCount && a.budgetSeconds == b.budgetSeconds
        && a.values == b.values && a.maestro == b.maestro
        && std::equal(a.letters.begin(), a.letters.begin() + a.letterCount, b.letters.begin());
}

namespace {

// The opener's bounds after start letter i from the other side's result.
LetterValue openerValue(const solver::SolveResult& result)
{
    // An unproven result of [-5,2] for the other side becomes [-2,5] for the opener: negating
    // swaps the two ends, and the clamp keeps them within the widest margin.
    const int lower = result.proven ? result.value : result.lowerBound;
    const int upper = result.proven ? result.value : result.upperBound;
    // The value is the other side's, so the opener's bounds are its bounds negated.
    return {std::max(-upper, -kWidestMargin), std::min(-lower, kWidestMargin)};
}

// The position after the opener took letter i, for nothing: the other side picks its start
// letter.
Position afterStart(const std::array<Cell, kLetters>& cells, std::uint32_t inPlay, int i)
{
    Position position;
    position.cells = cells;
    position.freeMask = inPlay & ~(1u << i);
    // The other side is now the mover and has no last letter yet; the opener's is i.
    position.moverLast = kNoLetter;
    position.otherLast = i;
    return position;
}

// The letters in play, the most promising for the opener first: by the margin of a greedy
// playout after each (both sides take their nearest free letter), then A first.
std::vector<int> byPromise(const std::array<Cell, kLetters>& cells, std::uint32_t inPlay)
{
    // The search board is built from the cells alone, so one serves every letter's playout.
    solver::SearchBoard board;
    Position any;
    any.cells = cells;
    board.build(any);
    std::vector<std::pair<int, int>> promise;
    // The playout's value is the mover's, here the other side's, hence the minus sign: -4 for them
    // is a promise of 4 for the opener. Letters go in from A on, and the stable sort keeps that
    // order among equals.
    for (int i = 0; i < kLetters; ++i)
        if (inPlay >> i & 1u)
            promise.emplace_back(-solver::greedyValue(board, inPlay & ~(1u << i), kNoLetter, i), i);
    std::stable_sort(promise.begin(), promise.end(),
        [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> letters;
    for (const auto& [value, letter] : promise)
        letters.push_back(letter);
    return letters;
}

// One board's search under its budget: the solution so far, the nodes spent, and whether the
// budget stopped it.
struct BoardSearch {
    using Clock = std::chrono::steady_clock;

    BoardSearch(solver::Solver& solver, const std::array<Cell, kLetters>& cells,
        std::uint32_t inPlay, std::optional<std::chrono::nanoseconds> budget)
        : solver(solver)
        , cells(cells)
        , inPlay(inPlay)
        , budget(budget)
    {
    }

    solver::Solver& solver;
    const std::array<Cell, kLetters>& cells;
    std::uint32_t inPlay;
    std::optional<std::chrono::nanoseconds> budget;
    Clock::time_point start = Clock::now();
    BoardSolution solution;
    std::uint64_t nodes = 0;
    bool stopped = false;

    // The time left of the budget, nothing when there is none; sets `stopped` once it is spent.
    std::optional<std::optional<std::chrono::nanoseconds>> timeLeft()
    {
        if (!budget)
            return std::optional<std::chrono::nanoseconds>();
        const auto left = *budget - (Clock::now() - start);
        if (left <= std::chrono::nanoseconds::zero()) {
            stopped = true;
            return std::nullopt;
        }
        return std::optional<std::chrono::nanoseconds>(left);
    }

    void solveLetter(int i)
    {
        const auto left = timeLeft();
        if (!left)
            return;
        const solver::SolveResult result = solver.solve(afterStart(cells, inPlay, i), *left);
        nodes += result.nodes;
        solution.letters[i] = openerValue(result);
        stopped = stopped || !result.proven;
    }

    // Solves letter i exactly and raises the best value so far when it beats it.
    void solveAndRaise(int i, int& best)
    {
        solveLetter(i);
        if (solution.letters[i].proven())
            best = std::max(best, solution.letters[i].lower);
    }

    // The best margin and the letters the plan wants exact, solved exactly; every other letter
    // only proven no better than the best, or solved when it is better.
    void solveTheBest(const SolvePlan& plan, int letterCount)
    {
        const std::vector<int> order = byPromise(cells, inPlay);
        std::array<bool, kLetters> exact {};
        exact[order.front()] = true;
        for (int i : plan.exact)
            if (i >= 0 && i < letterCount)
                exact[i] = true;
        int best = -kWidestMargin - 1;
        for (int i : order)
            if (exact[i] && !stopped)
                solveAndRaise(i, best);
        for (int i : order) {
            if (exact[i] || stopped)
                continue;
            const auto left = timeLeft();
            if (!left)
                break;
            // Letter i is no better than the best when the other side's value after it is at
            // least minus the best.
            const solver::TestResult test = solver.test(afterStart(cells, inPlay, i), -best, *left);
            nodes += test.nodes;
            if (!test.atLeast)
                stopped = true;
            else if (*test.atLeast)
                solution.letters[i] = {-kWidestMargin, best};
            else
                solveAndRaise(i, best);
        }
    }
};

} // namespace

BoardSolution solveBoard(solver::Solver& solver, const std::array<Cell, kLetters>& cells,
    int letterCount, std::optional<std::chrono::nanoseconds> budget, SolveCost* cost,
    const SolvePlan& plan)
{
    const std::uint32_t inPlay = letterCount >= kLetters ? kAllLetters : (1u << letterCount) - 1;
    BoardSearch search(solver, cells, inPlay, budget);
    BoardSolution& solution = search.solution;
    solution.cells = cells;
    solution.letterCount = letterCount;
    solution.values = plan.values;
    if (plan.values == Values::all) {
        for (int i = 0; i < letterCount; ++i)
            search.solveLetter(i);
    } else {
        search.solveTheBest(plan, letterCount);
    }
    if (search.stopped)
        solution.budgetSeconds = std::chrono::duration<double>(*budget).count();
    if (cost) {
        cost->nodes = search.nodes;
        cost->seconds
            = std::chrono::duration<double>(BoardSearch::Clock::now() - search.start).count();
    }
    return solution;
}

namespace {

// Three forms: 7 for a proven value, "<=3" for a letter that was only tested, and [2,5] for other
// open bounds. A letter with nothing known has the widest upper bound and so takes the pair form.
std::string valueText(const LetterValue& value, Values values)
{
    if (value.proven())
        return std::to_string(value.lower);
    if (values == Values::best && value.lower == -kWidestMargin && value.upper < kWidestMargin)
        return "\"<=" + std::to_string(value.upper) + "\"";
    std::string text = "[";
    text += std::to_string(value.lower);
    text += ',';
    text += std::to_string(value.upper);
    text += ']';
    return text;
}

std::string secondsText(double seconds)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 60.0 is written as 60, 0.25 as
    // 0.25.
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

} // namespace

std::string solutionLine(const BoardSolution& solution)
{
    std::string line = "{\"format\":1,\"kind\":\"solve\",\"seed\":" + std::to_string(solution.seed)
        + ",\"board\":" + std::to_string(solution.board);
    if (solution.letterCount < kLetters)
        line += ",\"letters\":" + std::to_string(solution.letterCount);
    line += ",\"cells\":[";
    // All the cells are written, also those of letters not in play, since the reader insists on a
    // full set.
    for (int i = 0; i < kLetters; ++i) {
        line += i == 0 ? "[" : ",[";
        line += std::to_string(solution.cells[i].row) + "," + std::to_string(solution.cells[i].col)
            + "]";
    }
    const bool solved = solution.solved();
    line += "],\"solved\":";
    line += solved ? "true" : "false";
    if (!solved)
        line += ",\"budget\":" + secondsText(solution.budgetSeconds.value_or(0.0));
    if (solution.values == Values::best)
        line += ",\"exact\":\"best\"";
    // Values::all keeps an open margin in the pair form, even where the letters use "<=U".
    line += ",\"margin\":" + valueText(solution.margin(), Values::all);
    if (solved) {
        line += ",\"best\":\"";
        // best() cannot be -1 here, because the board is solved.
        line += static_cast<char>('A' + solution.best());
        line += '"';
    }
    if (solution.maestro >= 0) {
        line += ",\"maestro\":\"";
        line += static_cast<char>('A' + solution.maestro);
        line += '"';
    }
    line += ",\"values\":[";
    for (int i = 0; i < solution.letterCount; ++i) {
        if (i > 0)
            line += ',';
        line += valueText(solution.letters[i], solution.values);
    }
    line += "]}\n";
    return line;
}

namespace {

using nlohmann::json;

// A whole number written in decimal, a minus sign allowed, nothing else.
std::optional<int> wholeNumberText(const std::string& text)
{
    int number = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 but ends
    // early and is refused; a number too big for int gives an error.
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// A whole number within [low, high], or nothing.
std::optional<long long> wholeIn(const json& value, long long low, long long high)
{
    // A number written with a fraction or exponent, such as 3.0, is a float to the parser and is
    // refused.
    if (!value.is_number_integer())
        return std::nullopt;
    const long long number = value.get<long long>();
    if (number < low || number > high)
        return std::nullopt;
    return number;
}

std::optional<LetterValue> letterValue(const json& value)
{
    if (auto exact = wholeIn(value, -kWidestMargin, kWidestMargin))
        return LetterValue {static_cast<int>(*exact), static_cast<int>(*exact)};
    if (value.is_string()) {
        // "<=U": at most U.
        const std::string text = value.get<std::string>();
        auto upper = text.rfind("<=", 0) == 0 ? wholeNumberText(text.substr(2)) : std::nullopt;
        // Both ends are excluded, as valueText() never writes them so: at the lower end the value
        // is proven and written as a number, at the upper end nothing is known.
        if (!upper || *upper <= -kWidestMargin || *upper >= kWidestMargin)
            return std::nullopt;
        return LetterValue {-kWidestMargin, *upper};
    }
    if (!value.is_array() || value.size() != 2)
        return std::nullopt;
    auto lower = wholeIn(value[0], -kWidestMargin, kWidestMargin);
    auto upper = wholeIn(value[1], -kWidestMargin, kWidestMargin);
    // Equal bounds are refused as well: a proven value is written as a single number, never as a
    // pair.
    if (!lower || !upper || *lower >= *upper)
        return std::nullopt;
    return LetterValue {static_cast<int>(*lower), static_cast<int>(*upper)};
}

// A letter named by one capital among the first `count`, or -1.
int letterNamed(const json& value, int count)
{
    if (!value.is_string())
        return -1;
    const std::string text = value.get<std::string>();
    if (text.size() != 1 || text[0] < 'A' || text[0] >= 'A' + count)
        return -1;
    return text[0] - 'A';
}

ReadLine failed(std::string why)
{
    ReadLine read;
    read.error = std::move(why);
    return read;
}

// Each reader below takes its fields of a line into `solution` and gives the reason the line
// cannot be used, or nothing.

// The run and the board: seed, board number, letters in play.
std::string readBoard(const json& object, BoardSolution& solution)
{
    const json& seed = object.value("seed", json());
    if (!seed.is_number_unsigned())
        return "seme mancante o non valido";
    solution.seed = seed.get<std::uint64_t>();
    const auto board = wholeIn(object.value("board", json()), 1, 1000000000);
    if (!board)
        return "numero di tavola mancante o non valido";
    solution.board = static_cast<int>(*board);
    if (object.contains("letters")) {
        const auto count = wholeIn(object["letters"], 2, kLetters - 1);
        if (!count)
            return "numero di lettere non valido";
        solution.letterCount = static_cast<int>(*count);
    }
    return {};
}

// The 26 cells, each on the board and no two alike.
std::string readCells(const json& object, BoardSolution& solution)
{
    const json& cells = object.value("cells", json());
    if (!cells.is_array() || cells.size() != kLetters)
        return "\"cells\" non ha 26 caselle";
    std::array<std::array<bool, kCols>, kRows> taken {};
    for (int i = 0; i < kLetters; ++i) {
        const json& cell = cells[static_cast<std::size_t>(i)];
        const bool pair = cell.is_array() && cell.size() == 2;
        // -1 for a cell off the board or not a pair of numbers.
        const long long row = pair ? wholeIn(cell[0], 0, kRows - 1).value_or(-1) : -1;
        const long long col = pair ? wholeIn(cell[1], 0, kCols - 1).value_or(-1) : -1;
        if (row < 0 || col < 0 || taken[row][col])
            return "casella della lettera " + std::string(1, static_cast<char>('A' + i))
                + " non valida";
        taken[row][col] = true;
        solution.cells[i] = {static_cast<int>(row), static_cast<int>(col)};
    }
    return {};
}

// A value for each letter in play, whether only the best are exact, and MAESTRO's letter.
std::string readValues(const json& object, BoardSolution& solution)
{
    const json& values = object.value("values", json());
    if (!values.is_array() || values.size() != static_cast<std::size_t>(solution.letterCount))
        return "\"values\" non ha un valore per lettera";
    for (int i = 0; i < solution.letterCount; ++i) {
        auto value = letterValue(values[static_cast<std::size_t>(i)]);
        if (!value)
            return "valore della lettera " + std::string(1, static_cast<char>('A' + i))
                + " non valido";
        solution.letters[i] = *value;
    }
    if (object.contains("exact")) {
        if (object["exact"] != "best")
            return "\"exact\" non valido";
        solution.values = Values::best;
    }
    if (object.contains("maestro")) {
        solution.maestro = letterNamed(object["maestro"], solution.letterCount);
        if (solution.maestro < 0)
            return "\"maestro\" non e' una lettera in gioco";
    }
    return {};
}

// What follows from the values: solved or not (and then the budget), the margin, the best
// letter. A line that says otherwise was changed by hand or written by something else.
std::string readWhatFollows(const json& object, BoardSolution& solution)
{
    const json& solved = object.value("solved", json());
    if (!solved.is_boolean() || solved.get<bool>() != solution.solved())
        return "\"solved\" non segue dai valori";
    if (!solution.solved()) {
        const json& budget = object.value("budget", json());
        if (!budget.is_number() || budget.get<double>() < 0.0)
            return "\"budget\" mancante o non valido";
        solution.budgetSeconds = budget.get<double>();
    }
    if (letterValue(object.value("margin", json())) != solution.margin())
        return "\"margin\" non segue dai valori";
    if (solution.solved()) {
        const std::string best(1, static_cast<char>('A' + solution.best()));
        if (object.value("best", json()) != best)
            return "\"best\" non segue dai valori";
        if (solution.maestro >= 0 && !solution.letters[solution.maestro].proven())
            return "la lettera di \"maestro\" non ha un valore esatto";
    }
    return {};
}

} // namespace

ReadLine readSolutionLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    const json object = json::parse(line, nullptr, false);
    if (object.is_discarded())
        return failed("non e' una riga JSON intera");
    if (!object.is_object() || object.value("kind", json()) != "solve")
        return failed("non e' una tavola di travolinde-solve");
    if (object.value("format", json()) != 1)
        return failed("formato sconosciuto");

    BoardSolution solution;
    for (auto reader : {readBoard, readCells, readValues, readWhatFollows})
        if (std::string why = reader(object, solution); !why.empty())
            return failed(std::move(why));
    ReadLine read;
    read.solution = solution;
    return read;
}

} // namespace travolinde::solve
