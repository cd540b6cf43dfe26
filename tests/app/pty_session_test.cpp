// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a pseudo-terminal as a player meets it: keys typed fast, Ctrl-Z and the
// shell's job control, a window too small and then enlarged.

#include "app/text_screens.h"
#include "pty_run.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <utility>

namespace {

using namespace travolinde::testing;

constexpr std::string_view kMenu = "MENU DELLE OPZIONI:";
constexpr std::string_view kWhoStarts = "CHI COMINCIA LA PARTITA?";

// Starts the program and brings it to the introduction's key wait.
void reachFirstKeyWait(PtyRun& run)
{
    ASSERT_GT(run.pid, 0) << "the program did not start";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 20s)) << "no key prompt; got:\n" << run.output;
    ASSERT_TRUE(run.waitForKeyMode(10s)) << "the key wait did not switch off line mode and echo";
}

struct FastKey {
    const char* name;
    const char* key; // the bytes one key press sends
    int gapMs; // before "1" and Enter follow it
};

void PrintTo(const FastKey& key, std::ostream* out)
{
    *out << key.name;
}

class KeysRightAfterAKey : public ::testing::TestWithParam<FastKey> { };

// The key ends the introduction; the "1" typed right after it is the menu's answer and opens
// level 1's who-starts dialog.
TEST_P(KeysRightAfterAKey, BelongToTheNextAnswer)
{
    PtyRun run;
    reachFirstKeyWait(run);
    run.type(GetParam().key);
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().gapMs));
    run.type("1\r");
    EXPECT_TRUE(run.waitForOutput(kWhoStarts, 10s)) << "the \"1\" was lost; got:\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysRightAfterAKey,
    ::testing::Values(FastKey {"Escape", "\x1b", 20}, FastKey {"ArrowUp", "\x1b[A", 20},
        FastKey {"F1", "\x1bOP", 20}, FastKey {"FunctionKeyF5", "\x1b[15~", 20},
        FastKey {"AccentedE", "\xc3\xa8", 20}, FastKey {"PlainLetter", "x", 20},
        // Typed in one burst: the key's structure alone tells where it ends.
        FastKey {"ArrowUpInOneBurst", "\x1b[A", 0}, FastKey {"AccentedEInOneBurst", "\xc3\xa8", 0}),
    [](const ::testing::TestParamInfo<FastKey>& info) { return info.param.name; });

// Ctrl-Z at a key wait while a shell runs the game as a job: the terminal is handed back in line
// mode and with its own colours, and the stopped game ends or goes on as the shell says.
struct AfterStop {
    const char* name;
    bool continued; // `bg` first: the game runs on in the background for a while
    int signal; // then this signal and SIGCONT, as `kill %1` sends them
};

void PrintTo(const AfterStop& after, std::ostream* out)
{
    *out << after.name;
}

class StoppedGame : public ::testing::TestWithParam<AfterStop> { };

TEST_P(StoppedGame, ObeysTheShell)
{
    PtyRun run({.asJob = true});
    reachFirstKeyWait(run);

    run.type("\x1a");
    int status = 0;
    ASSERT_TRUE(run.nextStatus(status, 10s)) << "Ctrl-Z did not stop the game";
    ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << "status " << status;
    run.drain(100ms);
    EXPECT_TRUE(run.lineMode()) << "stopped with the terminal in key mode";
    EXPECT_TRUE(run.output.ends_with(kResetColours)) << "stopped in the game's colours";
    EXPECT_TRUE(run.output.ends_with(std::string("\x1b[?1049l") + std::string(kResetColours)))
        << "stopped on the game's own screen";

    const AfterStop after = GetParam();
    if (after.continued) {
        // As after `stty tostop`: a job that writes to the terminal from the background stops.
        struct termios mode = run.mode();
        mode.c_lflag |= TOSTOP;
        ASSERT_EQ(tcsetattr(run.master, TCSANOW, &mode), 0);
        run.background();
        ASSERT_TRUE(run.nextStatus(status, 10s) && WIFCONTINUED(status)) << "status " << status;
        // The game must not stop again for touching a terminal it does not own.
        // Nor draw over the shell's lines.
        const std::size_t before = run.output.size();
        EXPECT_FALSE(run.nextStatus(status, 500ms))
            << "stopped again by signal " << WSTOPSIG(status);
        run.drain(50ms);
        EXPECT_EQ(run.output.size(), before) << "drew in the background";
    }
    ASSERT_EQ(kill(run.pid, after.signal), 0);
    // A game running in the background may be gone, and reaped, before this one arrives.
    kill(run.pid, SIGCONT);
    do {
        ASSERT_TRUE(run.nextStatus(status, 10s)) << "the game did not end";
        ASSERT_FALSE(WIFSTOPPED(status)) << "stopped again by signal " << WSTOPSIG(status);
    } while (WIFCONTINUED(status));
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), after.signal);
    EXPECT_TRUE(run.lineMode()) << "the terminal was left in key mode";
}

INSTANTIATE_TEST_SUITE_P(JobControl, StoppedGame,
    ::testing::Values(AfterStop {"KillTerm", false, SIGTERM},
        AfterStop {"KillHangup", false, SIGHUP},
        AfterStop {"ContinueInTheBackgroundThenKill", true, SIGTERM}),
    [](const ::testing::TestParamInfo<AfterStop>& info) { return info.param.name; });

// `fg`: the key wait takes the terminal again and the screen is drawn again in its colours.
TEST(StoppedGame, ForegroundDrawsTheScreenAgain)
{
    PtyRun run({.asJob = true});
    reachFirstKeyWait(run);
    run.type("\x1a");
    int status = 0;
    ASSERT_TRUE(run.nextStatus(status, 10s) && WIFSTOPPED(status)) << "status " << status;
    run.drain(50ms);
    const std::size_t stoppedAt = run.output.size();

    run.foreground();
    ASSERT_TRUE(run.waitForKeyMode(10s)) << "the key wait did not take the terminal again";
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, stoppedAt)) << "not drawn again";
    const std::string redrawn = run.output.substr(stoppedAt);
    EXPECT_TRUE(redrawn.starts_with("\x1b[?1049h")) << "not back on the game's own screen";
    EXPECT_NE(redrawn.find("\x1b[46;93m"), std::string::npos) << "not in the game's colours";
    EXPECT_NE(redrawn.find("INTRODUZIONE AD TRAVOLINDE"), std::string::npos);

    run.type("x");
    EXPECT_TRUE(run.waitForOutput(kMenu, 10s, stoppedAt)) << "the key after fg was lost";
}

// As a terminal's own command (or after `exec`) the game cannot stop: Ctrl-Z changes nothing,
// and the next key still counts.
TEST(StoppedGame, CtrlZWhereTheGameCannotStopChangesNothing)
{
    PtyRun run;
    reachFirstKeyWait(run);
    run.type("\x1a");
    run.drain(300ms);
    EXPECT_TRUE(run.keyMode()) << "Ctrl-Z left the key wait in line mode";
    run.type("x");
    EXPECT_TRUE(run.waitForOutput(kMenu, 10s)) << "the key after Ctrl-Z was lost";
}

// A dumb terminal shows escape sequences as text: it gets a pipe's form feeds and no colours,
// and its keys still count one at a time.
TEST(DumbTerminal, IsWrittenToAsAPipeAndStillTakesOneKey)
{
    PtyRun run({.term = "dumb"});
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s)) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape sequence was written";
    EXPECT_EQ(run.output.find('\f'), 0u) << "the introduction does not begin with a form feed";
}

// The text after the last clear of the window: what the player sees now.
std::string lastScreen(const std::string& output)
{
    const std::size_t at = output.rfind(kClearWindow);
    return at == std::string::npos ? output : output.substr(at + kClearWindow.size());
}

void resize(const PtyRun& run, unsigned short columns, unsigned short rows)
{
    struct winsize size { };
    size.ws_col = columns;
    size.ws_row = rows;
    ASSERT_EQ(ioctl(run.master, TIOCSWINSZ, &size), 0);
}

TEST(WindowSize, ASmallWindowGetsANoticeUntilItIsEnlarged)
{
    PtyRun run({.columns = 80, .rows = 24});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.waitForOutput("FINESTRA TROPPO PICCOLA", 20s)) << run.output;
    run.drain(200ms);
    std::string shown = lastScreen(run.output);
    EXPECT_NE(shown.find("ORA SONO 80 COLONNE E 24 RIGHE"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kKeyPrompt), std::string::npos) << "the screen was drawn anyway";

    const std::size_t before = run.output.size();
    resize(run, 100, 40);
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, before)) << run.output.substr(before);
    EXPECT_NE(run.output.find("QUESTO GIOCO", before), std::string::npos) << "intro not drawn";
}

// A line typed at a prompt is echoed by the terminal, Enter and all, under the screen. A screen
// drawn again after the window was too small holds it too: the same lines as at first, so a
// window the first drawing scrolled by a line is scrolled the same way again, not left one
// line lower.
TEST(WindowSize, AScreenDrawnAgainHoldsTheLinesTypedAtItsPrompts)
{
    PtyRun run({.columns = 100, .rows = 40});
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput("PREFERISCI: ", 10s)) << run.output;
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput("QUALE SCELTA VUOI FARE? ", 10s)) << run.output;
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput("PARTENZA: ", 10s)) << run.output;
    const std::size_t asked = run.output.size();
    run.type("AB\r");
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, asked)) << run.output.substr(asked);
    const std::string_view echoed = "PARTENZA: AB\r\n\r\n ERRORE, INSERISCI SOLO UNA LETTERA";
    ASSERT_NE(run.output.find(echoed), std::string::npos) << run.output.substr(asked);

    resize(run, 60, 20);
    ASSERT_TRUE(run.waitForOutput("FINESTRA TROPPO PICCOLA", 20s, asked)) << run.output;
    const std::size_t small = run.output.size();
    resize(run, 100, 40);
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, small)) << run.output.substr(small);
    EXPECT_NE(run.output.find(echoed, small), std::string::npos) << run.output.substr(small);
}

// The introduction and the menu, then "d": the whole output of a short session.
std::string shortSession(std::vector<const char*> environment)
{
    PtyRun run({.environment = std::move(environment)});
    reachFirstKeyWait(run);
    run.type("x");
    EXPECT_TRUE(run.waitForOutput("PREFERISCI: ", 10s));
    run.type("d\r");
    int status = 0;
    EXPECT_TRUE(run.waitForExit(10s, status));
    return run.output;
}

// NO_COLOR set to anything but nothing: not one colour sequence, not even the reset at the
// end; the clears and every other byte stay as they are with colours.
TEST(NoColour, LeavesOutTheColourSequencesAndNothingElse)
{
    const std::string coloured = shortSession({"NO_COLOR="});
    std::string expected = coloured;
    for (const std::string_view sequence :
        {std::string_view("\x1b[46;93m\x1b[2J\x1b[H"), kResetColours}) {
        ASSERT_NE(expected.find(sequence), std::string::npos) << coloured;
        for (std::size_t at; (at = expected.find(sequence)) != std::string::npos;)
            expected.erase(at, sequence.size());
    }
    EXPECT_EQ(shortSession({"NO_COLOR=1"}), expected);
}

// Keys typed on the notice answer nothing: not echoed on it, and not taken by the question
// once the window is large enough, at a key wait (the introduction) or at a line's question
// (the menu, in a window too short for it).
TEST(WindowSize, KeysTypedOnTheNoticeAreDropped)
{
    struct Case {
        const char* name;
        unsigned short rows; // of a window too small for the question's screen
        std::string_view question; // shown once the window is 100 x 40
        const char* typed;
    };
    const Case cases[] = {
        {"key wait", 24, kKeyPrompt, "xyz"},
        {"menu", 30, "PREFERISCI: ", "1\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run({.columns = 100, .rows = 40});
        if (c.question != kKeyPrompt) {
            reachFirstKeyWait(run);
            resize(run, 100, c.rows);
            run.type("x");
        } else {
            resize(run, 100, c.rows);
        }
        ASSERT_TRUE(run.waitForOutput("FINESTRA TROPPO PICCOLA", 20s)) << run.output;
        run.drain(300ms);
        const std::size_t typedAt = run.output.size();
        run.type(c.typed);
        run.drain(300ms);
        EXPECT_EQ(run.output.substr(typedAt), "") << "echoed on the notice";

        resize(run, 100, 40);
        ASSERT_TRUE(run.waitForOutput(c.question, 10s, typedAt)) << run.output.substr(typedAt);
        run.drain(500ms);
        const std::string after = run.output.substr(typedAt);
        EXPECT_TRUE(after.ends_with(c.question)) << "a dropped key was taken:\n" << after;
        EXPECT_EQ(after.find(kWhoStarts), std::string::npos);
    }
}

} // namespace

namespace {

// Rows and widest line of a screen's text, escape sequences left out (the help is plain ASCII).
std::pair<std::size_t, std::size_t> screenExtent(const std::string& text)
{
    std::size_t rows = 1, widest = 0, width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i])))
                ++i;
            continue;
        }
        if (text[i] == '\r')
            continue; // the terminal's own, before every line end
        if (text[i] == '\n') {
            ++rows;
            width = 0;
            continue;
        }
        widest = std::max(widest, ++width);
    }
    return {rows, widest};
}

// The help at 100 x 40: its paragraphs are re-flowed to the width and a page too tall is
// split between its sections, so every screen of it fits whole.
TEST(WindowSize, EveryScreenOfTheHelpFitsAWindowOf100By40)
{
    PtyRun run;
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s));
    const std::size_t helpStart = run.output.size();
    run.type("b\r");
    std::size_t seen = helpStart;
    for (int keyWaits = 0; !run.waitForOutput(kMenu, 0s, helpStart); ++keyWaits) {
        ASSERT_LT(keyWaits, 6) << run.output.substr(helpStart);
        ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, seen)) << run.output.substr(helpStart);
        seen = run.output.find(kKeyPrompt, seen) + kKeyPrompt.size();
        ASSERT_TRUE(run.waitForKeyMode(10s));
        run.type("x");
        // The key either brings the next part, with its own key prompt, or the menu back: wait
        // for one of the two, however slowly a loaded machine draws it.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (run.output.find(kKeyPrompt, seen) == std::string::npos
            && run.output.find(kMenu, helpStart) == std::string::npos
            && std::chrono::steady_clock::now() < deadline && run.readSome(50ms)) { }
    }
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s, helpStart));
    const std::string help
        = run.output.substr(helpStart, run.output.rfind(kClearWindow) - helpStart);
    EXPECT_NE(help.find("BUON DIVERTIMENTO!!!"), std::string::npos);
    std::size_t screens = 0;
    for (std::size_t at = help.find(kClearWindow); at != std::string::npos; ++screens) {
        const std::size_t next = help.find(kClearWindow, at + 1);
        const auto [rows, widest] = screenExtent(help.substr(at + kClearWindow.size(),
            next == std::string::npos ? std::string::npos : next - at - kClearWindow.size()));
        EXPECT_LE(rows, 40u) << "screen " << screens;
        EXPECT_LE(widest, 100u) << "screen " << screens;
        at = next;
    }
    EXPECT_GE(screens, 2u);
}

} // namespace

namespace {

// A whole match at 100 x 40, with a refused answer and its key wait every round: the game
// screen, its prompts and the end of the match all fit, so the notice never shows.
// From the introduction to the replay question of a level 1 match the player opens, answering
// the question on screen: a key at a key wait, and at a move prompt a refused answer, then a
// letter, in turn.
void playToTheReplayQuestion(PtyRun& run)
{
    constexpr std::string_view kLetterPrompt = "INSERISCI POSIZIONE";
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s));
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s));
    run.type("1\r");
    char letter = 'A';
    bool refuse = true;
    const auto deadline = Clock::now() + 60s;
    while (run.output.find("VUOI GIOCARE DI NUOVO?") == std::string::npos) {
        ASSERT_LT(Clock::now(), deadline) << run.output.substr(run.output.rfind(kClearWindow));
        run.readSome(20ms);
        std::string answer;
        if (run.output.ends_with(kKeyPrompt) && run.keyMode())
            answer = "x";
        else if (run.output.ends_with(": ") && run.output.rfind(kLetterPrompt) != std::string::npos
            && run.output.rfind(kLetterPrompt) > run.output.rfind(kClearWindow))
            answer = refuse ? "-\r" : std::string(1, letter) + "\r";
        if (answer.empty())
            continue;
        if (answer != "x") {
            letter = refuse ? letter : (letter == 'Z' ? 'A' : static_cast<char>(letter + 1));
            refuse = !refuse;
        }
        const std::size_t before = run.output.size();
        run.type(answer);
        while (run.output.size() == before && Clock::now() < deadline)
            run.readSome(20ms);
    }
    ASSERT_TRUE(run.waitForOutput("VUOI GIOCARE DI NUOVO?", 20s));
}

// A whole match at 100 x 40, with a refused answer and its key wait every round: the game
// screen, its prompts and the end of the match all fit, so the notice never shows. With the
// analysis, its table comes on a screen of its own after the result, and fits too.
TEST(WindowSize, AWholeMatchFitsAWindowOf100By40)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
    };
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the analysis's proofs from turn 1 on take minutes: the plain
    // build's run holds that case.
    const Case cases[] = {{"plain", {}}};
#else
    const Case cases[] = {{"plain", {}}, {"with the analysis", {"--analysis"}}};
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run({.arguments = c.arguments});
        playToTheReplayQuestion(run);
        const std::string last = lastScreen(run.output);
        const bool analysed = !c.arguments.empty();
        EXPECT_EQ(last.find("ANALISI DELLE TUE MOSSE") != std::string::npos, analysed) << last;
        EXPECT_EQ(last.find("HA VINTO IL") != std::string::npos
                || last.find("HANNO PAREGGIATO") != std::string::npos,
            true)
            << last;
        run.type("N\r");
        int status = 0;
        ASSERT_TRUE(run.waitForExit(10s, status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const std::size_t notice = run.output.find("FINESTRA TROPPO PICCOLA");
        EXPECT_EQ(notice, std::string::npos)
            << run.output.substr(notice == std::string::npos ? 0 : notice - 400, 600);
    }
}

constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";

std::size_t occurrences(const std::string& text, std::string_view part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The game draws on the terminal's alternate screen from its first screen on and gives the
// shell's screen back at its end, with the last match's result written there again, under the
// shell's lines, so that it stays in sight.
TEST(AlternateScreen, EnteredAtTheStartAndLeftAtTheEndWithTheResultOnTheShellsScreen)
{
    PtyRun run;
    playToTheReplayQuestion(run);
    const std::string result = lastScreen(run.output);
    run.type("N\r");
    int status = 0;
    ASSERT_TRUE(run.waitForExit(10s, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(run.output.find(kEnterAlternate), 0u) << "not entered before the first screen";
    EXPECT_EQ(occurrences(run.output, kEnterAlternate), 1u);
    ASSERT_EQ(occurrences(run.output, kLeaveAlternate), 1u) << "not left at the end";
    const std::size_t left = run.output.find(kLeaveAlternate);
    EXPECT_GT(left, run.output.rfind(kClearWindow)) << "a screen was drawn after leaving";
    // The shell's screen gets the result's screen as the game showed it, in its own colours.
    const std::string after = run.output.substr(left + kLeaveAlternate.size());
    EXPECT_EQ(after.find('\x1b'), std::string::npos) << after;
    const std::size_t board = result.find(" DISTANZA TOTALE GIOCATORE");
    ASSERT_NE(board, std::string::npos) << result;
    const std::string totals = result.substr(board, result.find('\n', board) - board);
    EXPECT_NE(after.find(totals), std::string::npos) << after;
    EXPECT_TRUE(after.find("HA VINTO IL") != std::string::npos
        || after.find("HANNO PAREGGIATO") != std::string::npos)
        << after;
    EXPECT_EQ(after.find("VUOI GIOCARE DI NUOVO?"), std::string::npos) << after;
    EXPECT_TRUE(after.ends_with("\r\n")) << "the shell's prompt would follow on the last line";
}

// A resize makes the screen again for the new window: the help, re-flowed to 100 columns,
// comes back with its own justified lines in a window wide enough for them.
TEST(WindowSize, AResizeMakesTheScreenAgainForTheNewWindow)
{
    PtyRun run;
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s));
    run.type("b\r");
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, run.output.find(kMenu)));
    ASSERT_TRUE(run.waitForKeyMode(10s));
    const std::size_t before = run.output.size();
    resize(run, 130, 60);
    ASSERT_TRUE(run.waitForOutput(kKeyPrompt, 10s, before)) << run.output.substr(before);
    std::string shown = lastScreen(run.output);
    std::erase(shown, '\r');
    EXPECT_EQ(shown, travolinde::helpScreens(7, 130, 60).front() + std::string(kKeyPrompt));
    EXPECT_NE(
        travolinde::helpScreens(7, 130, 60).front(), travolinde::helpScreens(7, 100, 40).front());
}

} // namespace

namespace {

// Under nohup, closing the window while the notice holds the question back must still end the
// game rather than leave it waiting forever for a window that is gone (it ends on the failed
// write of its redraw, or on the hangup seen by its wait).
TEST(WindowSize, AClosedWindowEndsAGameHeldByTheNotice)
{
    PtyRun run({.columns = 80, .rows = 24, .ignored = {SIGHUP}});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.waitForOutput("FINESTRA TROPPO PICCOLA", 20s)) << run.output;
    close(run.master);
    run.master = -1;
    int status = 0;
    EXPECT_TRUE(run.waitForExit(10s, status)) << "still waiting after the hangup";
}

// A match broken off by a signal is kept as abandoned, with the letters taken so far; the
// program still ends as the signal says and leaves the terminal as it found it.
struct Breaking {
    const char* name;
    int signal;
    char typed; // the key typed on the terminal for it, or 0 to send it with kill
};

void PrintTo(const Breaking& how, std::ostream* out)
{
    *out << how.name;
}

constexpr std::string_view kArrivalPrompt = "INSERISCI POSIZIONE DI ARRIVO: ";

std::string recordPath(const std::string& name)
{
    return ::testing::TempDir() + "travolinde_signal_record_" + name + "_"
        + std::to_string(getpid());
}

// The record's letters, checked as the match in the test left them: "A" from the player, one
// more from the computer, and marked abandoned.
void expectAbandonedAfterOneTurn(const std::string& file)
{
    ASSERT_EQ(std::count(file.begin(), file.end(), '\n'), 1) << file;
    EXPECT_NE(file.find("\"result\":\"abandoned\"}"), std::string::npos) << file;
    const std::size_t at = file.find("\"letters\":\"");
    ASSERT_NE(at, std::string::npos) << file;
    const std::string letters = file.substr(at + 11, file.find('"', at + 11) - at - 11);
    ASSERT_EQ(letters.size(), 2u) << file;
    EXPECT_EQ(letters[0], 'A');
    EXPECT_TRUE(letters[1] > 'A' && letters[1] <= 'Z') << letters;
}

class BrokenMatch : public ::testing::TestWithParam<Breaking> { };

TEST_P(BrokenMatch, IsRecordedAsAbandoned)
{
    const Breaking how = GetParam();
    const std::string path = recordPath(how.name);
    std::remove(path.c_str());
    PtyRun run({.arguments = {"--record", path.c_str()}});
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s));
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s));
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput("INSERISCI POSIZIONE DI PARTENZA: ", 10s)) << run.output;
    run.type("A\r");
    ASSERT_TRUE(run.waitForOutput(kArrivalPrompt, 10s)) << run.output;
    if (how.typed != 0)
        run.type(std::string(1, how.typed));
    else
        ASSERT_EQ(kill(run.pid, how.signal), 0);

    int status = 0;
    ASSERT_TRUE(run.waitForExit(10s, status)) << "the program did not end after the signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), how.signal);
    EXPECT_TRUE(run.lineMode()) << "line mode and echo not restored";
    EXPECT_TRUE(run.output.ends_with(kResetColours))
        << "the terminal's own colours were not the last thing written";
    EXPECT_EQ(run.output.rfind("\x1b[?1049l"), run.output.size() - 12)
        << "the shell's screen was not given back before the colours";
    const std::string file = readFile(path);
    std::remove(path.c_str());
    expectAbandonedAfterOneTurn(file);
}

INSTANTIATE_TEST_SUITE_P(Signals, BrokenMatch,
    ::testing::Values(Breaking {"CtrlC", SIGINT, 0x03}, Breaking {"SIGTERM", SIGTERM, 0},
        Breaking {"SIGHUP", SIGHUP, 0}),
    [](const ::testing::TestParamInfo<Breaking>& info) { return info.param.name; });

// Over pipes too, where nothing of a terminal is guarded: the program's input stays open, so
// only the signal can end the read it waits in.
TEST(BrokenMatch, OverPipesIsRecordedAsAbandoned)
{
    const std::string path = recordPath("pipes");
    std::remove(path.c_str());
    int in[2];
    int out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        execl(TRAVOLINDE_BINARY, TRAVOLINDE_BINARY, "--record", path.c_str(), nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    const std::string answers = "\n1\n1\nA\n";
    ASSERT_EQ(write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    std::string output;
    const auto deadline = Clock::now() + 20s;
    while (output.find(kArrivalPrompt) == std::string::npos && Clock::now() < deadline) {
        struct pollfd p {
            out[0], POLLIN, 0
        };
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_NE(output.find(kArrivalPrompt), std::string::npos) << output;
    kill(pid, SIGTERM);
    int status = 0;
    const auto stopBy = Clock::now() + 10s;
    while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < stopBy)
        std::this_thread::sleep_for(10ms);
    if (Clock::now() >= stopBy) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end after the signal";
    }
    close(in[1]);
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    const std::string file = readFile(path);
    std::remove(path.c_str());
    expectAbandonedAfterOneTurn(file);
}

// SIGTERM while MAESTRO searches for its answer to the person's start letter: the search ends
// within its budget on the main flow, nothing more is drawn, and the record holds its letter.
TEST(BrokenMatch, WhileMaestroThinksIsRecordedWhenTheSearchEnds)
{
    const std::string path = recordPath("maestro");
    std::remove(path.c_str());
    PtyRun run({.arguments = {"--maestro", "--record", path.c_str()}});
    reachFirstKeyWait(run);
    run.type("x");
    ASSERT_TRUE(run.waitForOutput(kMenu, 10s));
    run.type("8\r");
    ASSERT_TRUE(run.waitForOutput(kWhoStarts, 10s));
    run.type("1\r");
    ASSERT_TRUE(run.waitForOutput("INSERISCI POSIZIONE DI PARTENZA: ", 10s)) << run.output;
    const std::size_t from = run.output.size();
    run.type("A\r");
    ASSERT_TRUE(run.waitForOutput("sto pensando", 10s, from)) << run.output.substr(from);
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(run.waitForExit(15s, status)) << "the program did not end after the signal";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(run.lineMode()) << "line mode and echo not restored";
    EXPECT_EQ(run.output.find(kArrivalPrompt, from), std::string::npos)
        << "a screen was drawn after the signal";
    const std::string file = readFile(path);
    std::remove(path.c_str());
    expectAbandonedAfterOneTurn(file);
}

} // namespace
