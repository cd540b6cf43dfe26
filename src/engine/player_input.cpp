/*
 * Reads one line from the person and sorts it into a letter, a menu or exit request, or a refusal.
 * The tests run from control digits to length, alphabet and availability, each relying on those
 * before it. Nothing loops here: a refusal is shown, waits for a key and goes back to the caller.
 */
#include "engine/player_input.h"

#include "board/match.h"
#include "platform/console.h"

namespace travolinde {

PlayerAnswer readPlayerLetter(Match& match, Console& console, PromptKind prompt)
{
    using Kind = PlayerAnswer::Kind;
    write(console, "\n PREMI IL TASTO MAIUSCOLE!");
    write(console, " (Inserisci 0 per il Menu oppure 9 per l'Uscita dal programma)");
    write(console,
        prompt == PromptKind::Start ? "\n INSERISCI POSIZIONE DI PARTENZA: "
                                    : "\n INSERISCI POSIZIONE DI ARRIVO: ");
    auto line = readLine(console);
    if (!line)
        return {Kind::Exit};
    // The raw line stays in the match even when it is refused below; `answer` refers to it there.
    match.moveAnswer = *line;
    const std::string& answer = match.moveAnswer;

    if (answer == "0")
        return {Kind::Menu};
    if (answer == "9")
        return {Kind::Exit};
    if (characterCount(answer) > 1) {
        write(console, "\n ERRORE, INSERISCI SOLO UNA LETTERA PER VOLTA, RIPROVA!\n ");
        pauseForKey(console);
        return {Kind::Rejected};
    }
    // An empty line passes the length test above, so it becomes -1 before answer[0] is looked up.
    const int i = answer.empty() ? -1 : letterIndex(answer[0]);
    if (i < 0) {
        write(console,
            "\n ERRORE, IL CARATTERE USATO NON E' UNA LETTERA DELL'ALFABETO IN MAIUSCOLE, "
            "RIPROVA!\n ");
        pauseForKey(console);
        return {Kind::Rejected};
    }
    if (match.available[i] == 0) {
        write(console, "\n ERRORE, POSIZIONE GIA' USATA. RIPETI!\n ");
        pauseForKey(console);
        return {Kind::Rejected};
    }
    return {Kind::Letter, match.upperLetters[i]};
}

} // namespace travolinde
