// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "app/analysis_ahead.h"
#include "app/analysis_screen.h"
#include "app/game_screen.h"
#include "app/human_player.h"
#include "app/main_menu.h"
#include "app/text_screens.h"
#include "app/who_starts.h"
#include "engine/match.h"
#include "engine/play_match.h"
#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/terminal.h"

#include <optional>
#include <ostream>
#include <string>

namespace travolinde {

namespace {

// The game's window on a match: the screen before every move, the waiting message before a
// long search, and the outside check after every letter.
// The session's watcher, when there is one, sees the match after every taken letter and at
// its end.
struct ScreenObserver final : MatchObserver {
    Console& console;
    MatchObserver* watcher = nullptr;
    // The turn as the last question found it: what the next screen shows.
    int shownTurn = 0;

    ScreenObserver(Console& c, MatchObserver* w)
        : console(c)
        , watcher(w)
    {
    }
    void beforeMove(const Match& match) override
    {
        drawGameScreen(match, shownTurn, console);
        shownTurn = match.turn;
    }
    void letterTaken(const Match& match, Side side, int letter) override
    {
        if (watcher)
            watcher->letterTaken(match, side, letter);
    }
    void matchEnded(const Match& match, MatchEnd end) override
    {
        if (watcher)
            watcher->matchEnded(match, end);
    }
    void thinking(const Match&, Side) override
    {
        write(console, "\n ");
        write(console, tr("Un attimo sto pensando..."));
        // On the screen before the search begins, however long it takes.
        console.out->flush();
    }
    void stillThinking(const Match&, Side) override
    {
        // A sign of life for the person waiting; a pipe gets the same text at any speed.
        if (!console.outputIsTerminal)
            return;
        write(console, ".");
        console.out->flush();
    }
};

// One level's match, from the who-starts dialog to its end. True when the player goes back
// to the menu, false when the program ends.
bool playLevel(const Level& level, Console& console, Random& random, const SessionOptions& session)
{
    // MAESTRO thinks while a person does; over a pipe the answers come at once, and its
    // letters stay those of a search that no clock between letters can change. Made before
    // the question of who starts, so that it can get ready meanwhile; making a player draws
    // nothing from the generator.
    PlayerOptions options = session.players;
    options.ponder = console.inputIsTerminal;
    // Ctrl-C, SIGTERM or SIGHUP while MAESTRO thinks: its letter comes at once, the record
    // is written and the program ends.
    options.stop = &fatalSignalStop();
    const auto computer = makePlayer(level, random, options);
    computer->matchComing();
    const std::optional<Side> opener = chooseOpener(console, random);
    if (!opener)
        return false;
    Match match = dealMatch(random, level.number, *opener);
    if (runMatch(match, console, *computer, session) == MatchEnd::Exit)
        return false;
    // A clock-driven generator starts afresh for the next match.
    random.reseed();
    return true;
}

// The person at the keyboard, with the analysis weighing the match meanwhile.
class WeighedPerson final : public ForwardingPlayer {
public:
    WeighedPerson(Player& person, AnalysisAhead& ahead)
        : ForwardingPlayer(person)
        , ahead_(ahead)
    {
    }
    Answer choose(const Match& match, Side side, bool opening, MatchObserver& observer) override
    {
        ahead_.personAsked(match);
        const Answer answer = inner_.choose(match, side, opening, observer);
        ahead_.personAnswered();
        return answer;
    }

private:
    AnalysisAhead& ahead_;
};

// The answer to the replay question that means yes, in either case: "s" in Italian.
bool isYes(const std::string& answer)
{
    // TRANSLATORS: the one-letter answer that means yes to the replay question, lower case.
    const std::string yes = tr("s");
    if (answer.size() != 1 || yes.size() != 1)
        return false;
    const char c = answer[0];
    return c == yes[0] || (yes[0] >= 'a' && yes[0] <= 'z' && c == yes[0] - 'a' + 'A');
}

} // namespace

MatchEnd runMatch(Match& match, Console& console, Player& computer, const SessionOptions& session)
{
    HumanPlayer person(console);
    ScreenObserver screen(console, session.watcher);
    std::optional<AnalysisAhead> ahead;
    std::optional<WeighedPerson> weighed;
    if (session.analysis)
        weighed.emplace(person, ahead.emplace());
    Player& asked = weighed ? static_cast<Player&>(*weighed) : person;
    const MatchEnd end = playMatch(match, asked, computer, screen);
    if (end != MatchEnd::Finished)
        return end;
    return endMatch(match, console, session, ahead ? &*ahead : nullptr);
}

MatchEnd endMatch(
    const Match& match, Console& console, const SessionOptions& session, AnalysisAhead* ahead)
{
    // Ctrl-C during the last letter: nothing more is shown, so nothing is weighed.
    if (pendingFatalSignal() != 0)
        return MatchEnd::Exit;
    write(console, resultText(match));
    if (session.analysis) {
        // A terminal's window cannot hold the table under the board: it gets a screen of its
        // own. A pipe keeps it under the result.
        const bool ownScreen = console.outputIsTerminal;
        write(console, ownScreen ? "\n " : "\n\n ");
        write(console, tr("UN ATTIMO, ANALIZZO LA PARTITA..."));
        console.out->flush();
        // What the person's time did not prove is proven now; a terminal sees it go on.
        std::optional<AnalysisAhead> fresh;
        if (!ahead)
            ahead = &fresh.emplace();
        const MatchAnalysis analysis = ahead->finish(match, [&console](int, int) {
            if (!console.outputIsTerminal)
                return;
            write(console, ".");
            console.out->flush();
        });
        if (ownScreen) {
            clearScreen(console);
            showScreen(
                console, [text = analysisScreen(match, analysis)](int, int) { return text; });
        } else {
            write(console, analysisText(analysis));
        }
    }
    // The result, and the analysis with it, stay on the shell's screen once the game ends.
    keepMatchScreen(console);
    write(console, "\n\n ");
    write(console, tr("VUOI GIOCARE DI NUOVO?"));
    // The bell rings after the question.
    write(console, "\a ");
    // TRANSLATORS: the answers yes and no, upper case; the one that means yes is the next
    // message.
    write(console, tr("(S/N)"));
    write(console, " ");
    const auto line = readLine(console);
    if (!line)
        return MatchEnd::Exit;
    if (isYes(*line)) {
        clearScreen(console);
        return MatchEnd::Menu;
    }
    return MatchEnd::Exit;
}

int runProgram(Console& console, Random& random, const SessionOptions& session)
{
    const int top = session.topLevel;
    showIntroduction(console, top);
    random.reseed();

    for (;;) {
        drawMainMenu(console, top);
        auto line = readLine(console);
        if (!line)
            break;
        const std::string& answer = *line;
        if (const Level* level = findLevel(menuLevel(answer, top))) {
            setColours(console, level->colours);
            if (!playLevel(*level, console, random, session))
                break;
        } else if (answer == "b") {
            showHelp(console, top);
        } else if (answer == "c") {
            showInformation(console);
        } else if (answer == "d") {
            break;
        } else {
            write(console, "\n\n ");
            write(console,
                format(tr("ERRORE! PUOI SCEGLIERE SOLO UN'OPZIONE TRA a,b,c,d OPPURE UN LIVELLO DA "
                          "1 A %d. RIPROVA!"),
                    top));
            write(console, "\n ");
            pauseForKey(console);
        }
    }
    write(console, "\n");
    console.out->flush();
    return 0;
}

} // namespace travolinde
