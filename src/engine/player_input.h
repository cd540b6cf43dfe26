#pragma once

namespace travolinde {

struct Console;
struct Match;

enum class PromptKind { Start, Next };

struct PlayerAnswer {
    enum class Kind { Letter, Menu, Exit, Rejected };
    Kind kind = Kind::Rejected;
    char letter = ' ';
};

// Asks for one letter under the game screen and checks it. A rejected answer has had its
// message and its key wait, and leaves the match as it was. End of input counts as "9".
PlayerAnswer readPlayerLetter(Match& match, Console& console, PromptKind prompt);

} // namespace travolinde
