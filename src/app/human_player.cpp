// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/human_player.h"

#include "engine/rules.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/terminal.h"

#include <ostream>
#include <string>

namespace travolinde {

void HumanPlayer::showTypedAhead()
{
    // Only a person at a terminal, with the window showing the question, types ahead unseen.
    if (!console_.screen || console_.screen->noticeShown)
        return;
    const std::string typed = takeTypedAhead();
    if (typed.empty())
        return;
    // As the terminal echoes: control keys as ^X. Not part of the screen's record: the line
    // read adds itself to it, as any echoed line does.
    std::string echo;
    for (const char c : typed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\n' && c != '\t') {
            echo += '^';
            echo += static_cast<char>(byte + 0x40);
        } else {
            echo += c;
        }
    }
    *console_.out << echo;
}

Answer HumanPlayer::choose(const Match& match, Side, bool opening, MatchObserver&)
{
    using Kind = Answer::Kind;
    write(console_, "\n ");
    // TRANSLATORS: the key that makes capital letters.
    write(console_, tr("PREMI IL TASTO MAIUSCOLE!"));
    write(console_, tr(" (Inserisci 0 per il Menu oppure 9 per l'Uscita dal programma)"));
    write(console_, "\n ");
    write(console_,
        opening ? tr("INSERISCI POSIZIONE DI PARTENZA: ") : tr("INSERISCI POSIZIONE DI ARRIVO: "));
    showTypedAhead();
    const auto line = readLine(console_);
    if (!line)
        return {Kind::Exit};
    const std::string& answer = *line;

    if (answer == "0")
        return {Kind::Menu};
    if (answer == "9")
        return {Kind::Exit};
    if (characterCount(answer) > 1) {
        write(console_, "\n ");
        write(console_, tr("ERRORE, INSERISCI SOLO UNA LETTERA PER VOLTA, RIPROVA!"));
        write(console_, "\n ");
        pauseForKey(console_);
        return {Kind::Again};
    }
    const int i = answer.empty() ? -1 : letterIndex(answer[0]);
    if (i < 0) {
        write(console_, "\n ");
        write(console_,
            tr("ERRORE, IL CARATTERE USATO NON E' UNA LETTERA DELL'ALFABETO IN MAIUSCOLE, "
               "RIPROVA!"));
        write(console_, "\n ");
        pauseForKey(console_);
        return {Kind::Again};
    }
    if (!isLegal(match, i)) {
        write(console_, "\n ");
        write(console_, tr("ERRORE, POSIZIONE GIA' USATA. RIPETI!"));
        write(console_, "\n ");
        pauseForKey(console_);
        return {Kind::Again};
    }
    return Answer::take(i);
}

} // namespace travolinde
