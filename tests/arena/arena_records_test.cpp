// SPDX-License-Identifier: GPL-3.0-or-later
// Match records: written by the game, read back by the arena, and every move weighed against
// perfect play.

#include "analysis/match_analysis.h"
#include "arena/record_analysis.h"
#include "arena/record_reader.h"
#include "engine/distance.h"
#include "engine/match_record.h"
#include "engine/replay.h"
#include "solver_reference.h"
#include "test_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace travolinde {
namespace {

// Runs `command` with `input` on its standard input; gives back its standard output.
std::string run(const std::string& command, const std::string& input, int& status)
{
    const std::string inputPath = testing::tempPath("records", "input");
    std::ofstream(inputPath, std::ios::binary) << input;
    FILE* pipe = popen((command + " < \"" + inputPath + "\"").c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    status = pclose(pipe);
    std::remove(inputPath.c_str());
    return out;
}

// The board and both paths as the last game screen of a transcript shows them.
struct Screen {
    std::array<Cell, kLetters> cells {};
    std::string playerPath, computerPath;
};

Screen lastScreen(const std::string& out)
{
    Screen screen;
    const std::string page = out.substr(out.rfind('\f'));
    const std::string rule = " " + std::string(83, '@') + "\n";
    std::size_t at = page.find(rule) + rule.size();
    for (int row = 0; row < kRows; ++row) {
        const std::size_t end = page.find('\n', at);
        const std::string line = page.substr(at, end - at);
        for (int col = 0; col < kCols; ++col) {
            const char c = line[3 + 2 * col];
            if (c >= 'a' && c <= 'z')
                screen.cells[c - 'a'] = {row, col};
        }
        at = end + 1;
    }
    auto path = [&page](const std::string& label) {
        std::string letters;
        const std::size_t from = page.find(label) + label.size();
        for (std::size_t i = from; i < page.size() && page[i] != '\n'; ++i)
            if (page[i] != ' ')
                letters += static_cast<char>(page[i] - 'a' + 'A');
        return letters;
    };
    screen.playerPath = path("PERCORSO GIOCATORE: ");
    screen.computerPath = path("PERCORSO COMPUTER: ");
    return screen;
}

TEST(Records, AMatchPlayedOverAPipeIsReadBackWithItsBoardAndLetters)
{
    // Level 1, the player opens and names the letters in turn; "S" is never named, two lines
    // that are no letter keep a refused answer and its key wait in step (see the pipe session
    // test). The second match is left with "9" after two letters.
    std::string input = "\n1\n1\n";
    for (int round = 0; round < 40; ++round) {
        for (char c = 'A'; c <= 'Z'; ++c)
            if (c != 'S')
                input += std::string(1, c) + "\n";
        input += "-\n-\n";
    }
    const std::string records = testing::tempPath("records", "records.jsonl");
    std::remove(records.c_str());
    int status = -1;
    const std::string out = run(
        std::string("\"") + TRAVOLINDE_BINARY + "\" --record \"" + records + "\"", input, status);
    EXPECT_EQ(status, 0);
    const std::string file = testing::readFile(records);
    std::remove(records.c_str());
    ASSERT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;

    const arena::ReadRecord read = arena::readRecord(file.substr(0, file.size() - 1));
    ASSERT_TRUE(read.record) << read.error;
    const MatchRecord& record = *read.record;
    const Screen screen = lastScreen(out);
    EXPECT_EQ(record.cells, screen.cells);
    EXPECT_EQ(record.opener, Side::Player);
    EXPECT_EQ(record.level, 1);
    ASSERT_EQ(record.letters.size(), 26u);
    std::string player, computer;
    for (std::size_t k = 0; k < 26; ++k)
        (k % 2 == 0 ? player : computer) += record.letters[k];
    EXPECT_EQ(player, screen.playerPath);
    EXPECT_EQ(computer, screen.computerPath);
    EXPECT_NE(record.result, std::nullopt);
}

TEST(Records, AMatchLeftBeforeItsEndIsRecordedAsAbandoned)
{
    const std::string records = testing::tempPath("records", "records.jsonl");
    std::remove(records.c_str());
    int status = -1;
    run(std::string("\"") + TRAVOLINDE_BINARY + "\" --record \"" + records + "\"",
        "\n1\n1\nA\n0\n1\n2\n", status); // then end of input in the middle of the second match
    const std::string file = testing::readFile(records);
    std::remove(records.c_str());
    std::istringstream lines(file);
    std::string line;
    std::vector<MatchRecord> read;
    while (std::getline(lines, line)) {
        const arena::ReadRecord r = arena::readRecord(line);
        ASSERT_TRUE(r.record) << r.error;
        read.push_back(*r.record);
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].result, std::nullopt);
    EXPECT_EQ(read[0].letters.size(), 2u); // "A" and the computer's start letter
    EXPECT_EQ(read[0].letters[0], 'A');
    EXPECT_EQ(read[1].result, std::nullopt);
    EXPECT_EQ(read[1].opener, Side::Computer);
}

TEST(Records, ARecordThatCannotBeWrittenIsSaidAtOnceAndTheGameGoesOn)
{
    // Two matches, each left early: the first with "0", the second at end of input. Standard
    // error goes with standard output, so where its lines stand shows when they were written.
    // A file opened for writing stays writable whatever its permissions become, so a file
    // made read-only after the start loses nothing; these are the ways a record still fails.
    const std::string records = testing::tempPath("records", "records.jsonl");
    const std::string input = "\n1\n1\nA\n0\n1\n2\n";
    struct Case {
        const char* name;
        std::string command; // runs the game, its input on standard input
        std::string file;
        const char* reason;
    };
    const std::string game = std::string("\"") + TRAVOLINDE_BINARY + "\" --record ";
    const Case cases[] = {
        {"full disk", game + "/dev/full", "/dev/full", "space"},
        // Past the size limit the system refuses the line; the game must not die of it.
        {"size limit", "ulimit -f 0; " + game + "\"" + records + "\"", records, "large"},
        // Removed once the game has opened it, before the first answer: every line then goes
        // to a file no one can read.
        {"removed",
            "{ while [ ! -e \"" + records + "\" ]; do sleep 0.01; done; rm \"" + records
                + "\"; cat; } | " + game + "\"" + records + "\"",
            records, "rimosso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(records.c_str());
        int status = -1;
        const std::string out = run("sh -c '" + c.command + "' 2>&1", input, status);
        std::remove(records.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << out;
        const std::string line = "travolinde: partita non scritta in " + c.file + ": ";
        const std::size_t first = out.find(line);
        ASSERT_NE(first, std::string::npos) << out;
        EXPECT_NE(out.find(c.reason, first), std::string::npos) << out;
        // Said before the second match, which is played all the same, and said again for it.
        EXPECT_NE(out.find("PERCORSO GIOCATORE", first), std::string::npos) << out;
        EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
        EXPECT_NE(out.find("travolinde: 2 partite non scritte in " + c.file), std::string::npos)
            << out;
    }
}

TEST(Records, TheArenaSaysARecordThatCannotBeWrittenAtOnce)
{
    // Standard error goes with standard output: the line stands before the tables printed at
    // the end. A full disk refuses every record; the reason is said once, the count at the end.
    int status = -1;
    const std::string out = run(std::string("\"") + TRAVOLINDE_ARENA
            + "\" --level 1 --opponent random --matches 3 --records /dev/full 2>&1",
        "", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << out;
    const std::string line = "travolinde-arena: partita non scritta in /dev/full: ";
    const std::size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_LT(first, out.find(" TRAVOLINDE ARENA:")) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("travolinde-arena: 3 partite non scritte in /dev/full\n"), std::string::npos)
        << out;
}

TEST(Records, FourProgramsAppendingToOneFileLeaveOnlyWholeLines)
{
    const std::string records = testing::tempPath("records", "shared.jsonl");
    std::remove(records.c_str());
    constexpr int kMatches = 3000;
    std::string command;
    for (int seed = 1; seed <= 4; ++seed)
        command += std::string("\"") + TRAVOLINDE_ARENA
            + "\" --level 1 --opponent level:2 --matches " + std::to_string(kMatches) + " --seed "
            + std::to_string(seed) + " --records \"" + records + "\" > /dev/null & ";
    int status = -1;
    run(command + "wait", "", status);
    std::istringstream lines(testing::readFile(records));
    std::remove(records.c_str());
    int whole = 0, lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const arena::ReadRecord read = arena::readRecord(line);
        ASSERT_TRUE(read.record) << "line " << lineNumber << ": " << read.error;
        ++whole;
    }
    EXPECT_EQ(whole, 4 * kMatches);
}

// The record of a level 1 match on `cells` that the player opened and whose picks are the
// letters in order; left unfinished when they are fewer than 26.
MatchRecord handMade(const std::array<Cell, kLetters>& cells, const std::string& letters)
{
    return recordOf(replayLetters(cells, 1, Side::Player, letters), letters.size() < 26);
}

// Peak resident memory of a child that analyses `path` as the arena does, with a small table
// and no time to spare for any position; the child's exit status in `status`.
long analysisPeakKb(const std::string& path, int& status)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::ifstream records(path, std::ios::binary);
        std::ostringstream out, err;
        _exit(records ? arena::analyseRecords(
                  records, out, err, false, std::chrono::nanoseconds(0), std::size_t {1} << 20)
                      : 100);
    }
    struct rusage usage { };
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

TEST(Analysis, PeakMemoryDoesNotGrowWithTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    // Its quarantine keeps freed memory for a while: resident memory grows with the work done.
    GTEST_SKIP() << "resident memory says nothing of the analysis under AddressSanitizer";
#endif
    // 100,000 records of matches left after the start letters, each on a board of its own
    // (about 36 MB), and their first thousand on their own: read line by line, the large
    // file takes no more memory than the small one. Each record costs one search cut short
    // at its first look at the clock.
    const std::string large = testing::tempPath("records", "large.jsonl");
    const std::string small = testing::tempPath("records", "small.jsonl");
    {
        std::ofstream out(large, std::ios::binary);
        std::ofstream first(small, std::ios::binary);
        for (int i = 0; i < 100000; ++i) {
            const Match board = testing::randomMatch(static_cast<std::uint64_t>(i));
            MatchRecord record;
            for (int letter = 0; letter < kLetters; ++letter)
                record.cells[letter] = letterCell(board, letter);
            record = handMade(record.cells, "AB");
            const std::string line = recordLine(record);
            out << line;
            if (i < 1000)
                first << line;
        }
    }
    int largeStatus = -1, smallStatus = -1;
    const long smallKb = analysisPeakKb(small, smallStatus);
    const long largeKb = analysisPeakKb(large, largeStatus);
    std::remove(large.c_str());
    std::remove(small.c_str());
    EXPECT_TRUE(WIFEXITED(smallStatus) && WEXITSTATUS(smallStatus) == 0) << smallStatus;
    EXPECT_TRUE(WIFEXITED(largeStatus) && WEXITSTATUS(largeStatus) == 0) << largeStatus;
    std::printf("analysis peak: %ld kB for 1,000 records, %ld kB for 100,000\n", smallKb, largeKb);
    EXPECT_LT(largeKb, smallKb + 4 * 1024);
}

TEST(Analysis, ProvenMovesAndThePerfectMarginAgreeWithThePlainMinimaxAcrossBoards)
{
    // The same letters on two boards, through one solver as --analyse keeps it, with no time
    // to spare: what gets proven is what fits in the solver's first thousand nodes, the late
    // positions. Every proven move of nine free letters or fewer is judged by the plain
    // minimax: its loss, and the perfect-play margin from the first proven position.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    solver::SolverOptions options;
    options.tableBytes = std::size_t {1} << 20;
    solver::Solver solver(options);
    int judged = 0, marginsJudged = 0;
    for (const std::uint64_t seed : {21u, 22u, 23u}) {
        const Match board = testing::randomMatch(seed);
        std::array<Cell, kLetters> cells;
        for (int i = 0; i < kLetters; ++i)
            cells[i] = letterCell(board, i);
        const MatchRecord record = handMade(cells, letters);
        const MatchAnalysis analysis = analyseMatch(record, solver, std::chrono::nanoseconds(0));
        ASSERT_EQ(analysis.moves.size(), 26u);
        Position p;
        p.cells = cells;
        p.freeMask = kAllLetters;
        int totals[2] = {0, 0};
        for (int k = 0; k < 26; ++k) {
            const MoveVerdict& move = analysis.moves[k];
            EXPECT_EQ(move.turn, k / 2);
            EXPECT_EQ(move.side, pickSide(record, k));
            EXPECT_EQ(move.proven, analysis.firstProven >= 0 && k >= analysis.firstProven);
            const int letter = letters[k] - 'A';
            const int cost = testing::referenceLeg(p, p.moverLast, letter);
            const Position next = testing::afterPick(p, letter);
            if (move.proven && 26 - k <= 9) {
                const int before = testing::referenceValue(p);
                EXPECT_EQ(move.loss, before + cost + testing::referenceValue(next))
                    << "seed " << seed << ", pick " << k;
                ++judged;
                if (k == analysis.firstProven) {
                    const int toCome = move.side == Side::Player ? -before : before;
                    EXPECT_EQ(analysis.perfectMargin, totals[0] - totals[1] + toCome)
                        << "seed " << seed;
                    ++marginsJudged;
                }
            }
            totals[move.side == Side::Player ? 0 : 1] += cost;
            p = next;
        }
    }
    EXPECT_GT(judged, 10);
    EXPECT_GT(marginsJudged, 0);
}

TEST(Analysis, TheSummaryCountsTheProvenMovesFromTurnOne)
{
    // The same records as rows and as the summary: the summary's moves are the rows from turn
    // 1 on, and its figures are theirs, worked out here again.
    const std::string records = testing::tempPath("records", "arena.jsonl");
    std::remove(records.c_str());
    int status = -1;
    run(std::string("\"") + TRAVOLINDE_ARENA
            + "\" --level 4 --opponent level:1 --matches 4 --seed 9 --records \"" + records + "\"",
        "", status);
    const std::string file = testing::readFile(records);
    std::remove(records.c_str());
    std::istringstream forRows(file), forSummary(file);
    std::ostringstream rows, summary, err;
    const auto none = std::chrono::nanoseconds(0);
    const std::size_t table = std::size_t {1} << 20;
    ASSERT_EQ(arena::analyseRecords(forRows, rows, err, true, none, table), 0);
    ASSERT_EQ(arena::analyseRecords(forSummary, summary, err, false, none, table), 0);
    long long moves[2] = {0, 0}, lost[2] = {0, 0}, optimal[2] = {0, 0};
    int largest[2] = {0, 0};
    std::istringstream lines(rows.str());
    std::string row;
    std::getline(lines, row);
    while (std::getline(lines, row)) {
        int match = 0, turn = 0, loss = 0;
        char side[16] = {}, letter = 0, best = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%d,%d,%15[a-z],%c,%c,%d", &match, &turn, side, &letter,
                      &best, &loss),
            6)
            << row;
        if (turn == 0)
            continue;
        const int s = std::string(side) == "player" ? 0 : 1;
        ++moves[s];
        lost[s] += loss;
        optimal[s] += loss == 0;
        largest[s] = std::max(largest[s], loss);
    }
    ASSERT_GT(moves[0] + moves[1], 0);
    for (const int s : {0, 1}) {
        // Each side takes twelve letters from turn 1 on in each of the four whole matches: those
        // without a row were not rated, and are counted beside the figures.
        char line[160];
        std::snprintf(line, sizeof line, " %-14s %-9s %8lld  %12lld  %11.3f  %8.1f  %15d\n",
            "4 ALTO", s == 0 ? "player" : "computer", moves[s], 4 * 12 - moves[s],
            static_cast<double>(lost[s]) / moves[s], 100.0 * optimal[s] / moves[s], largest[s]);
        EXPECT_NE(summary.str().find(line), std::string::npos) << line << summary.str();
    }
}

TEST(Analysis, ASideWithNoRatedMoveShowsNoFigures)
{
    // Turn 1 of a match left there: both letters have 24 free after them, far from a proof with
    // no time given. Zeros would read as perfect play.
    const Match board = testing::randomMatch(5);
    std::istringstream in(recordLine(handMade(letterCells(board), "ABCD")));
    std::ostringstream out, err;
    ASSERT_EQ(arena::analyseRecords(
                  in, out, err, false, std::chrono::nanoseconds(0), std::size_t {1} << 20),
        0);
    for (const char* side : {"player", "computer"}) {
        char line[160];
        std::snprintf(line, sizeof line, " %-14s %-9s %8d  %12d  %11s  %8s  %15s\n", "1 ELEMENTARE",
            side, 0, 1, "-", "-", "-");
        EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
    }
    // One match, in the singular; then one skipped beside it.
    EXPECT_NE(out.str().find("ANALISI DI 1 PARTITA (0 SCARTATE)"), std::string::npos) << out.str();
    std::istringstream withBroken(recordLine(handMade(letterCells(board), "ABCD")) + "\n{}\n");
    std::ostringstream again;
    arena::analyseRecords(
        withBroken, again, err, false, std::chrono::nanoseconds(0), std::size_t {1} << 20);
    EXPECT_NE(again.str().find("ANALISI DI 1 PARTITA (1 SCARTATA)"), std::string::npos)
        << again.str();
}

TEST(Analysis, TheNearestLetterCanLoseAMetre)
{
    // Turn 12, the player to move from W at (0,0) with Y (0,3) and Z (5,5) free, the computer
    // on X at (6,6). Y, the nearest, costs 3 and leaves Z to the computer for 1: -2 for the
    // player. Z costs 7 and leaves Y for 6: -1. Taking Y loses one metre.
    std::array<Cell, kLetters> cells;
    for (int i = 0; i < 22; ++i)
        cells[i] = {20 + i % 5, 4 + i};
    cells['W' - 'A'] = {0, 0};
    cells['X' - 'A'] = {6, 6};
    cells['Y' - 'A'] = {0, 3};
    cells['Z' - 'A'] = {5, 5};
    solver::Solver solver;
    const MatchAnalysis nearest = analyseMatch(
        handMade(cells, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), solver, std::chrono::milliseconds(50));
    const MoveVerdict& y = nearest.moves[24];
    ASSERT_TRUE(y.proven);
    EXPECT_EQ(y.letter, 'Y');
    EXPECT_EQ(y.best, 'Z');
    EXPECT_EQ(y.loss, 1);
    EXPECT_EQ(nearest.moves[25].loss, 0); // the last letter has no choice

    const MatchAnalysis best = analyseMatch(
        handMade(cells, "ABCDEFGHIJKLMNOPQRSTUVWXZY"), solver, std::chrono::milliseconds(50));
    EXPECT_EQ(best.moves[24].best, 'Z');
    EXPECT_EQ(best.moves[24].loss, 0);
}

TEST(Analysis, PerfectPlayAgainstItselfLosesNothingFromTurnOne)
{
    // Both sides take the solver's letter from turn 1 on (from turn 3 in a CI run: the first
    // positions of turn 1 take most of a minute to prove); the letters before are A, B, ... in
    // order. Each position is solved in full, and the analysis finds them in the table: every
    // move must show 0. The positions before those run out of time and stop the analysis.
    const bool full = testing::fullChecks();
    const int fromTurn = full ? 1 : 3;
    const Match board = testing::randomMatch(11);
    MatchRecord record;
    record.cells = letterCells(board);
    for (int k = 0; k < 2 * fromTurn; ++k)
        record.letters += static_cast<char>('A' + k);
    solver::SolverOptions options;
    options.tableBytes = kAnalysisTableBytes;
    solver::Solver solver(options);
    Position p;
    p.cells = record.cells;
    p.freeMask = kAllLetters & ~((1u << (2 * fromTurn)) - 1);
    p.moverLast = 2 * fromTurn - 2;
    p.otherLast = 2 * fromTurn - 1;
    while (p.freeMask != 0) {
        const solver::SolveResult r = solver.solve(p);
        ASSERT_TRUE(r.proven);
        record.letters += static_cast<char>('A' + r.move);
        p = p.after(r.move);
    }
    const MatchAnalysis analysis = analyseMatch(
        handMade(record.cells, record.letters), solver, std::chrono::seconds(full ? 120 : 3));
    for (const MoveVerdict& move : analysis.moves) {
        if (move.turn < fromTurn)
            continue;
        ASSERT_TRUE(move.proven) << "pick " << move.pick;
        EXPECT_EQ(move.loss, 0) << "pick " << move.pick;
        EXPECT_EQ(move.best, move.letter) << "pick " << move.pick;
    }
}

TEST(Records, BrokenRecordsAreNamedAndSkipped)
{
    const Match board = testing::randomMatch(3);
    const MatchRecord sound = handMade(letterCells(board), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::string good = recordLine(sound);
    good.pop_back(); // its line end
    ASSERT_TRUE(arena::readRecord(good).record) << arena::readRecord(good).error;

    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    auto cellText = [&sound](int i) {
        std::string text = "[";
        text += std::to_string(sound.cells[i].row);
        text += ',';
        text += std::to_string(sound.cells[i].col);
        text += ']';
        return text;
    };
    // The sound record with one field changed, written as the game writes it.
    auto changed = [&sound](auto change) {
        MatchRecord record = sound;
        change(record);
        std::string line = recordLine(record);
        line.pop_back();
        return line;
    };
    const std::string otherResult = sound.result == Result::Draw ? "player" : "draw";
    std::string firstCell = "[";
    firstCell += cellText(0);
    const std::string secondCell = cellText(1);
    struct Case {
        std::string line;
        std::string reason;
    };
    const Case cases[] = {
        {good.substr(0, good.size() / 2), "non e' JSON valido"},
        {"[1,2]", "non e' un oggetto JSON"},
        {replaced("\"format\":1", "\"format\":2"), "formato non supportato"},
        {replaced("\"letters\":\"ABC", "\"letters\":\"ABA"), "la lettera A e' presa due volte"},
        {replaced("\"letters\":\"ABC", "\"letters\":\"ABc"), "il tabellone non ha la lettera 'c'"},
        {replaced(firstCell, "[[25,0]"), "la cella di A [25,0] e' fuori dal tabellone"},
        {replaced(firstCell, "[[3,-1]"), "la cella di A [3,-1] e' fuori dal tabellone"},
        {replaced(firstCell + "," + secondCell, firstCell + "," + firstCell.substr(1)),
            "la cella di B ospita gia' un'altra lettera"},
        {replaced("\"opener\":\"player\"", "\"opener\":\"nobody\""), "il campo \"opener\""},
        {replaced(",\"result\"", ",\"x\""), "manca il campo \"result\""},
        {replaced("\"player_total\":", "\"player_total\":1"), "i totali non sono quelli"},
        {replaced("\"level\":1", "\"level\":\"1\""), "il campo \"level\" non e' un intero"},
        // Level 0 is a match between two people (opponent "person"), and nothing else.
        {changed([](MatchRecord& r) { r.level = 0; }), "livello 0 non valido"},
        {changed([](MatchRecord& r) { r.level = 9; }), "livello 9 non valido"},
        {changed([](MatchRecord& r) { ++r.computerTotal; }), "i totali non sono quelli"},
        {replaced(std::string("\"result\":\"") + resultName(sound.result),
             "\"result\":\"" + otherResult),
            "il risultato non e' quello dei totali"},
        {changed([](MatchRecord& r) { r.result = std::nullopt; }),
            "partita finita segnata come abbandonata"},
        {changed([](MatchRecord& r) {
             const std::optional<Result> result = r.result;
             r = handMade(r.cells, r.letters.substr(0, 25));
             r.result = result;
         }),
            "partita con meno di 26 lettere ma con un risultato"},
        {changed([](MatchRecord& r) { r.letters += 'A'; }), "piu' di 26 lettere"},
        // A value quoted in the reason keeps it on one line and sends no control character.
        {replaced("\"opener\":\"player\"", "\"opener\":\"a\\r\\nb\\u001b\""),
            "il campo \"opener\" vale 'a\\x0d\\x0ab\\x1b'"},
    };
    std::string file;
    for (const Case& c : cases) {
        const arena::ReadRecord read = arena::readRecord(c.line);
        EXPECT_FALSE(read.record) << c.line;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        file += c.line + "\n";
    }

    // A file with the broken lines after a sound one: each named by its line, the sound one
    // still analysed, and the exit status says some were skipped.
    std::istringstream in(good + "\n" + file);
    std::ostringstream out, err;
    EXPECT_EQ(arena::analyseRecords(in, out, err, true, std::chrono::milliseconds(20)),
        arena::kSomeRecordsSkipped);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(err.str().find("riga " + std::to_string(i + 2) + ": " + cases[i].reason),
            std::string::npos)
            << err.str();
    // The sound record's last pick, the computer's Z, has no choice: no loss.
    EXPECT_NE(out.str().find("\n1,12,computer,Z,Z,0\n"), std::string::npos) << out.str();
}

TEST(Records, TheArenaWritesARecordForEveryMatchAndAnalysesThem)
{
    const std::string records = testing::tempPath("records", "arena.jsonl");
    std::remove(records.c_str());
    int status = -1;
    run(std::string("\"") + TRAVOLINDE_ARENA
            + "\" --level 2 --opponent level:3 --matches 6 --seed 2 --records \"" + records + "\"",
        "", status);
    EXPECT_EQ(status, 0);
    const std::string file = testing::readFile(records);
    std::remove(records.c_str());
    // No time to spare: both runs prove the same moves, the rows tell how many were not.
    std::istringstream in(file), again(file);
    std::ostringstream out, rows, err;
    const auto none = std::chrono::nanoseconds(0);
    EXPECT_EQ(arena::analyseRecords(in, out, err, false, none), 0);
    EXPECT_EQ(arena::analyseRecords(again, rows, err, true, none), 0);
    EXPECT_NE(out.str().find("ANALISI DI 6 PARTITE (0 SCARTATE)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(" 2 FACILE       computer"), std::string::npos) << out.str();
    const std::string table = rows.str();
    const auto proven = std::count(table.begin(), table.end(), '\n') - 1;
    EXPECT_NE(out.str().find("(ESCLUSE): " + std::to_string(6 * kLetters - proven) + "\n"),
        std::string::npos)
        << out.str();
}

} // namespace
} // namespace travolinde
