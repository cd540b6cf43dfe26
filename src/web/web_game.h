// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game as a page plays it: one match at a time, driven by messages rather than by a turn
// loop that waits on a keyboard. The page hands in the person's letters one by one and asks
// for the computer's; between messages the computer may think on the person's time in short
// slices, as a page's worker has no threads. The computer chooses exactly as in the terminal
// game: the same generator draws in the same order, and the same player answers the same
// questions.

#include "analysis/match_analysis.h"
#include "engine/match.h"
#include "engine/match_driver.h"
#include "engine/match_record.h"
#include "engine/player.h"
#include "platform/seeds.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace travolinde {

class MaestroPlayer;

// Who opens, as the who-starts question offers it.
enum class OpenerChoice { Player = 1, Computer = 2, Random = 3 };

class WebGame {
public:
    // MAESTRO's table takes at most `maestroTableBytes`, less when the memory is refused.
    explicit WebGame(std::size_t maestroTableBytes);
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // A new match of `level` (1 to 8; any other number gives level 1), dealt from `seed` as
    // the terminal game deals: the opener drawn first when random, then the board, then the
    // computer made drawing from the same generator. With `twoPeople` both sides are people
    // on this screen and no computer is made.
    void start(int level, OpenerChoice opener, std::uint64_t seed, bool twoPeople = false);

    // The same on the board of a deal's code (see engine/deal_code.h): the state carries the
    // code.
    void startCode(int level, OpenerChoice opener, DealCode code, bool twoPeople = false);

    // A match between two people on a deal made elsewhere (a server's), letter i on cells[i],
    // opened by `opener`: level 0, no computer, both sides' letters sent by the server. False,
    // and no match under way, when the cells are not 26 distinct cells of the board.
    bool startOn(const LetterCells& cells, Side opener);

    // From the next start on, MAESTRO's searches stop after `nodes` nodes in place of its
    // clock: the same letters on every machine, as a check against the terminal needs. Zero,
    // the page's own, keeps the clock.
    void setMaestroNodes(std::uint64_t nodes) { maestroNodes_ = nodes; }

    // The person's letter, as typed: a lower-case letter stands for its capital.
    Verdict personLetter(char typed);

    // A letter the server sends, for the side to move, in a match through the server.
    Verdict serverLetter(char letter);

    // The match brought back from its letters, all taken in order: a level's letters are
    // asked of it again (the same draws give the same letters, and the level's memory is
    // as it was), MAESTRO's, from a search on a clock, and every other side's are taken as
    // given. NoReplay when they do not play, and the match is then as it was.
    Verdict resume(std::string_view letters);

    // Whether the computer is to choose now.
    bool computerToMove() const;

    // The computer chooses and takes its letter; ' ' when it is not its turn.
    char computerLetter();

    // One slice of MAESTRO's thinking while the person chooses, at most `slice` long. False
    // when there is nothing worth thinking about (another level, the computer to move, the
    // match over or not begun).
    bool thinkAhead(std::chrono::nanoseconds slice);
    // The computer when it is MAESTRO, else null: what its thinking ahead has planned.
    const MaestroPlayer* maestro() const { return maestro_; }

    // A match is under way or finished; its state below.
    bool begun() const { return driver_.begun(); }
    bool finished() const { return driver_.ended(); }
    const Match& match() const { return driver_.match(); }
    const MatchDriver& driver() const { return driver_; }

    // The record of the match so far, abandoned when it is not finished.
    MatchRecord record() const;

    // The person's letters weighed against perfect play (see analyseMatch), with a table of
    // `tableBytes`. Once the match is over MAESTRO's table goes first; a match under way goes
    // on afterwards with its computer as it was.
    MatchAnalysis analyse(std::size_t tableBytes, const WeighingLimits& limits);

    // The state a page draws, as one JSON object: the driver's (see MatchDriver::stateJson).
    std::string stateJson() const { return driver_.stateJson(); }

private:
    // How the match under way was started, to start it again.
    struct Start {
        int level = 1;
        OpenerChoice opener = OpenerChoice::Player;
        std::uint64_t seed = 0;
        std::optional<DealCode> code;
        bool twoPeople = false;
    };
    void begin(const Start& start);
    // Takes the next letter of a resume; false when it does not play.
    bool resumeLetter(char letter);

    std::size_t maestroTableBytes_;
    std::uint64_t maestroNodes_ = 0;
    SeededRandom random_;
    MatchDriver driver_;
    std::optional<Start> started_; // none for a deal made elsewhere
    std::unique_ptr<Player> computer_;
    MaestroPlayer* maestro_ = nullptr; // the computer, when it is MAESTRO
};

// The analysis as one JSON object: every move with its turn, side, letter, best letter, loss
// and whether it was proven, then the first proven pick and the margin of perfect play.
std::string analysisJson(const MatchAnalysis& analysis);

} // namespace travolinde
