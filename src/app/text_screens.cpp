#include "app/text_screens.h"

#include "platform/console.h"

#include <string>

namespace travolinde {

// Placeholder texts until the full paragraphs are written.

void showIntroduction(Console& console)
{
    clearScreen(console);
    setColours(console, "3E");
    write(console, "\n\n                                   INTRODUZIONE AD TRAVOLINDE");
    write(console, "\n\n -->PER FAVORE, INGRANDIRE SUBITO QUESTA FINESTRA PRIMA DI CONTINUARE<--");
    write(console, "\n -->PLEASE, MAXIMIZE SOON THIS WINDOW BEFORE CONTINUING<--");
    write(console, "\n    Press any key to continue... \n    ");
    pauseForKey(console);
}

void showHelp(Console& console)
{
    clearScreen(console);
    write(console, "\n\n                                              AIUTO DI TRAVOLINDE");
    write(console, "\n\n ");
    pauseForKey(console);
    clearScreen(console);
    write(console, "\n\n ");
    pauseForKey(console);
}

void showInformation(Console& console)
{
    setColours(console, "3E");
    clearScreen(console);
    const std::string rule(46, '-');
    write(console, "\n\n\n\n " + rule);
    write(console, "\n\n Titolo del programma:");
    write(console, "\n TRAVOLINDE");
    write(console, "\n\n Autore del programma e della sua icona:");
    write(console, "\n ");
    write(console, kAuthorName);
    write(console, "\n\n Versione:");
    write(console, "\n 04/2022");
    write(console, "\n\n " + rule);
    write(console, "\n\n\n ");
    pauseForKey(console);
}

} // namespace travolinde
