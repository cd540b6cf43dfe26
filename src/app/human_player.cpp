#include "app/human_player.h"

#include "engine/rules.h"
#include "platform/console.h"
#include "platform/messages.h"

namespace travolinde {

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
