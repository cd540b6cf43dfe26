// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_screens.h"

#include "levels/level_table.h"
#include "platform/console.h"
#include "platform/messages.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace travolinde {

namespace {

using Paragraph = std::span<const char* const>;

// The paragraphs, each in blocks of sentences, one text of the catalogue a block. In Italian a
// block's lines are justified by hand to one right edge per paragraph (widened gaps of two or
// three spaces) and split by '\n'; its last line stays short, closing a sentence early. A
// translation is running text, justified when shown to the width of the Italian lines. A '#'
// stands for the number of levels offered.
// clang-format off
// TRANSLATORS: a block of a justified paragraph. Write it as running text: the game breaks
// and justifies the lines itself, to the width of the Italian ones. "#" is the number of
// levels, a single digit.
constexpr const char* kIntroDeal
    = N_("QUESTO GIOCO, DI TIPO COMPETITIVO MA ANCHE RICREATIVO, E' NATO QUASI COL PROPOSITO  DI  DIVERTIRE\n"
         "PIU' CHE DI ESSERE UNA DIFFICILE SFIDA CON IL COMPUTER. AD OGNI NUOVA PARTITA IL  PROGRAMMA  CREA\n"
         "UNO SCHEMA CASUALE DI LETTERE DELL'ALFABETO, RACCHIUSE IN UNA CORNICE CHE SEGNA IL LIMITE  FISICO\n"
         "DEL GIOCO: COSI' OGNI PARTITA E' SEMPRE NUOVA E DIVERSA DA TUTTE LE ALTRE.");
constexpr const char* kIntroPlay
    = N_("GIOCARE SIGNIFICA DIGITARE UNA LETTERA MAIUSCOLA AD OGNI TURNO; LA LETTERA SCELTA DIVENTA  SUBITO\n"
         "MINUSCOLA AL SUO POSTO NELLO SCHEMA, PER INDICARE CHE NESSUNO DEI DUE GIOCATORI PUO' PIU' USARLA.\n"
         "LO SCOPO DEL GIOCO E' COMPIERE, PASSANDO DA UNA LETTERA ALL'ALTRA, IL PERCORSO TOTALE PIU'  BREVE\n"
         "ATTRAVERSO LE LETTERE CHE SI SONO SCELTE DURANTE LA PARTITA.");
constexpr const char* kIntroLevels
    = N_("IL COMPUTER PUO' GIOCARE SU # LIVELLI, CIOE' CON # ALGORITMI DIVERSI, E CERCA SEMPRE  DI  VINCERE\n"
         "LEALMENTE: OGNI VOLTA PROGETTA UN SUO PERCORSO BREVE SENZA  BADARE  A  QUELLO  DEL  GIOCATORE,  E\n"
         "PROPRIO QUESTO SUO MODO DI GIOCARE PUO' RISULTARE SORPRENDENTEMENTE INTERESSANTE.");
// The same with MAESTRO offered, the one level that also weighs the player's path.
constexpr const char* kIntroLevelsWithMaestro
    = N_("IL COMPUTER PUO' GIOCARE SU # LIVELLI, CIOE' CON # ALGORITMI DIVERSI, E CERCA SEMPRE  DI  VINCERE\n"
         "LEALMENTE: OGNI VOLTA PROGETTA UN SUO PERCORSO BREVE, E SOLO IL MAESTRO BADA ANCHE A  QUELLO  DEL\n"
         "GIOCATORE; PROPRIO QUESTO SUO MODO DI GIOCARE PUO' RISULTARE SORPRENDENTEMENTE INTERESSANTE.");
constexpr const char* kIntroConsole
    = N_("NON C'E' ALCUNA GRAFICA VERA E PROPRIA, A PARTE GLI SFONDI E I TESTI COLORATI: TUTTO IL RESTO  E'\n"
         "FATTO  CON  I  SOLI  SIMBOLI  DELLA  TASTIERA.  TUTTAVIA   TRAVOLINDE,   PUR   ESSENDO   SOLTANTO\n"
         "UN'APPLICAZIONE PER CONSOLE, PUO' METTERE ALLA PROVA,  PARTITA  DOPO  PARTITA,  LA  CAPACITA'  DI\n"
         "PRENDERE DECISIONI, IL  SENSO  DELL'ORIENTAMENTO,  LA  LOGICA  E  L'ABILITA'  NELL'OTTIMIZZARE  I\n"
         "PERCORSI TRA LUOGHI DIVERSI.");
constexpr const char* kIntroAdvice
    = N_("PER TUTTI QUESTI MOTIVI, A CHI GIOCA PER LA PRIMA VOLTA, L'AUTORE CONSIGLIA VIVAMENTE DI  LEGGERE\n"
         "CON ATTENZIONE L'AIUTO DI TRAVOLINDE PRIMA DI GIOCARE. BUON DIVERTIMENTO!!!");

constexpr const char* kIntroduction[] = {kIntroDeal, kIntroPlay, kIntroLevels, kIntroConsole, kIntroAdvice};
constexpr const char* kIntroductionWithMaestro[]
    = {kIntroDeal, kIntroPlay, kIntroLevelsWithMaestro, kIntroConsole, kIntroAdvice};

constexpr const char* kHelpIntroduction[] = {
    N_("-INTRODUZIONE: PER  QUESTO  GIOCO  E' SOLO  NECESSARIA  LA  CONOSCENZA  DELL'ALFABETO.  TRAVOLINDE  E'  UN  GIOCO\n"
       "COMPETITIVO MA ANCHE RICREATIVO, NEL QUALE IL COMPUTER E' STATO PROGRAMMATO NON SOLO PER DIVERTIRE, MA ANCHE  PER\n"
       "FAR RAGIONARE IN UN MODO INSOLITO, DIVERSO DA QUELLO DI TUTTI I GIORNI."),
};

constexpr const char* kHelpPhilosophy[] = {
    N_("-FILOSOFIA DEL GIOCO: I LIVELLI DI DIFFICOLTA'  SONO  STATI  PENSATI  IN  MODO  DA  RENDERE  IL  COMPUTER  SEMPRE\n"
       "PIU' COMPETITIVO MAN MANO CHE SI SALE DI LIVELLO; TUTTAVIA IL COMPUTER NON HA MAI LO  SCOPO  DI  FAR  PERDERE  IL\n"
       "GIOCATORE: CERCA SOLTANTO DI TRACCIARE IL PERCORSO PIU' BREVE CHE GLI RIESCE, MIGLIORANDO  LA  PROPRIA  POSIZIONE\n"
       "SENZA NECESSARIAMENTE PEGGIORARE QUELLA DELL'AVVERSARIO."),
    N_("IN QUESTO SENSO SI COMPORTA COME UN ATLETA CHE, IN GARA, NON PENSA AD OSTACOLARE GLI ALTRI CONCORRENTI, MA  CERCA\n"
       "SOLO DI MIGLIORARE IL PROPRIO RECORD PERSONALE."),
};

constexpr const char* kHelpLimits[] = {
    N_("-LIMITI DEL GIOCO: IL COMPUTER E' POCO COMPETITIVO NEI LIVELLI PIU' BASSI,  SOPRATTUTTO  SE  GIOCA  PER  SECONDO.\n"
       "TUTTAVIA, SE SI GIOCA RISPETTANDO LO SPIRITO DEL GIOCO, OPPURE SE IL GIOCATORE LASCIA AL COMPUTER LA PRIMA MOSSA,\n"
       "SPESSO IL COMPUTER GIOCA IN MODO STIMOLANTE, E LO FA SEMPRE DI PIU' MAN MANO CHE SI SALE DI LIVELLO."),
};

constexpr const char* kHelpHowToPlay[] = {
    N_("-COME SI GIOCA: CI SI MUOVE ALL'INTERNO DELLO SCHEMA DA UNA LETTERA  ALL'ALTRA,  NOTANDO  CHE  LE  LETTERE  USATE \n"
       "DIVENTANO MINUSCOLE E NON POSSONO PIU' ESSERE UTILIZZATE. IL PERCORSO VIENE CALCOLATO AUTOMATICAMENTE IN  METRI  E\n"
       "VINCE CHI HA TRACCIATO IL PERCORSO PIU' BREVE ATTRAVERSO LE 13 LETTERE CHE HA SCELTO; TALE PERCORSO  E'  LA  SOMMA\n"
       "DEI 12 PERCORSI CHE UNISCONO OGNI LETTERA ALLA SUCCESSIVA."),
};

constexpr const char* kHelpInputRule[] = {
    N_("-REGOLA DI INPUT: BISOGNA INSERIRE, OGNI VOLTA CHE IL PROGRAMMA LO CHIEDE, UNA SOLA  LETTERA  MAIUSCOLA,  BADANDO\n"
       "CHE SIA TRA QUELLE CONSENTITE; ALTRIMENTI IL PROGRAMMA SEGNALA L'ERRORE E RIPETE LA DOMANDA."),
};

constexpr const char* kHelpOpening[] = {
    N_("-INIZIO DI PARTITA: PER VINCERE QUESTO GIOCO BISOGNA COMINCIARE  BENE.  A  VOLTE  NON  E'  COSI'  SEMPLICE  DATA\n"
       "LA GRANDE VARIETA' DI APERTURE CASUALI. OVVIAMENTE, LA PRIMA LETTERA SEGNA PERCORSO TOTALE ZERO."),
};

constexpr const char* kHelpMechanism[] = {
    N_("-MECCANISMO DEL GIOCO: IL GIOCO FUNZIONA A PARTIRE DAI LIVELLI DI DIFFICOLTA' PIU' BASSI  CON  LE  PIU'  SEMPLICI\n"
       "FORMULE SCOLASTICHE, MENTRE NEI LIVELLI PIU' ALTI USA FORMULE RICAVATE DALL'OSSERVAZIONE DI COME SI  RELAZIONANO,\n"
       "NELLA PRATICA, LE GRANDEZZE FONDAMENTALI DEL GIOCO: IN QUESTO MODO VIENE CALCOLATO, AD OGNI MOSSA,  UN  VANTAGGIO\n"
       "MATEMATICO DI UNA LETTERA RISPETTO AD UN'ALTRA. QUESTO MECCANISMO RESTA VALIDO FINO AL LIVELLO  ESPERTO2,  MENTRE\n"
       "IL LIVELLO PROVETTO, DESCRITTO NELLA PAGINA SEGUENTE, SEGUE UN CRITERIO TUTTO SUO."),
};

constexpr const char* kHelpProvetto[] = {
    N_("-LIVELLO PROVETTO: QUEST'ULTIMO, PIU' FLESSIBILE DEGLI  ALTRI  LIVELLI,  COMBINA  DUE  MODI  DI  GIOCO  DIVERSI.\n"
       "NEL PRIMO MODO IL LIVELLO ELABORA INNUMEREVOLI PERCORSI PARZIALI E UTILIZZA IL  MIGLIORE;  NEL  SECONDO  SCEGLIE\n"
       "SEMPLICEMENTE LA LETTERA PIU' VICINA. QUALE DEI DUE MODI VENGA USATO DIPENDE DAL TURNO DI GIOCO  OPPURE  DA  UNA\n"
       "SEMPLICE EURISTICA. COSI' IL LIVELLO RISULTA EQUILIBRATO QUANDO IL COMPUTER GIOCA PER PRIMO, E LEGGERMENTE  PIU'\n"
       "FORTE QUANDO GIOCA PER SECONDO."),
};

constexpr const char* kHelpMaestro[] = {
    N_("-LIVELLO MAESTRO: L'OTTAVO LIVELLO, OFFERTO DAL MENU SOLO SE IL GIOCO VIENE AVVIATO CON L'APPOSITA OPZIONE, GIOCA\n"
       "IN MODO PERFETTO. CONSIDERA TUTTI I SEGUITI POSSIBILI DELLA PARTITA,  FINO  ALL'ULTIMA  LETTERA,  E  SCEGLIE  UNA\n"
       "LETTERA CHE GLI ASSICURA IL RISULTATO MIGLIORE CONTRO QUALUNQUE RISPOSTA  APPENA  RIESCE  A  DIMOSTRARLO  IN  TRE\n"
       "SECONDI; PRIMA PRENDE LA MIGLIORE TROVATA. PENSA ANCHE MENTRE IL  GIOCATORE  SCEGLIE  E  BADA  AL  SUO  PERCORSO.\n"
       "CHI APRE LA PARTITA HA UN GRANDE VANTAGGIO: IL MAESTRO PUO' PERDERE, MA SOLO UNA PARTITA  GIA'  PERSA  QUANDO  HA\n"
       "SCELTO PER LA PRIMA VOLTA CON UNA DIMOSTRAZIONE."),
};

constexpr const char* kHelpLastAdvice[] = {
    N_("-ULTIMI CONSIGLI SUL GIOCO: E' CONVENIENTE GIOCARE TUTTI  I  LIVELLI  E  PROVARE  ANCHE  QUELLI  INFERIORI  GIA'\n"
       "SUPERATI, PERCHE' A VOLTE POSSONO TORNARE A VINCERE  IN  MODO  DEL  TUTTO  INASPETTATO,  SOPRATTUTTO  QUANDO  IL\n"
       "COMPUTER GIOCA PER PRIMO."),
};

constexpr const char* kHelpAuthorNote[] = {
    N_("-NOTA DELL'AUTORE:  SE  SI  VEDONO  DELLE  FRASI  AL  POSTO  DELL'INPUT  O  CASELLE  COLORATE   SULLO   SCHERMO\n"
       "VUOL DIRE CHE E' STATO PREMUTO INAVVERTITAMENTE UN TASTO DEL MOUSE; IN TAL CASO BASTA PREMERE IL  TASTO  ESCAPE\n"
       "PER ELIMINARLE. BUON DIVERTIMENTO!!!"),
};

// clang-format on

// The first help page, in reading order.
constexpr Paragraph kHelpFirstPage[] = {
    kHelpIntroduction,
    kHelpPhilosophy,
    kHelpLimits,
    kHelpHowToPlay,
    kHelpInputRule,
    kHelpOpening,
    kHelpMechanism,
};

// The second help page: the top levels and the closing notes; MAESTRO only when offered.
constexpr Paragraph kHelpSecondPage[] = {kHelpProvetto, kHelpLastAdvice, kHelpAuthorNote};
constexpr Paragraph kHelpSecondPageWithMaestro[]
    = {kHelpProvetto, kHelpMaestro, kHelpLastAdvice, kHelpAuthorNote};

// The lines of a text split at its '\n's.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        lines.emplace_back(text.substr(at, end - at));
        if (end == std::string_view::npos)
            return lines;
        at = end + 1;
    }
}

// The right edge of a paragraph: its widest Italian line. A translation is justified to it, so
// that its screen keeps the Italian one's layout and fits the same windows.
std::size_t paragraphWidth(Paragraph blocks)
{
    std::size_t widest = 0;
    for (const char* block : blocks)
        for (const std::string& line : splitLines(block))
            widest = std::max(widest, line.size());
    return widest;
}

} // namespace

std::vector<std::string> justifyText(std::string_view text, std::size_t width)
{
    std::vector<std::string_view> words;
    for (std::size_t at = text.find_first_not_of(" \n"); at != std::string_view::npos;) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = text.find_first_not_of(" \n", end);
    }
    std::vector<std::string> lines;
    for (std::size_t first = 0; first < words.size();) {
        // As many words as fit, one space apart; a longer word stands alone.
        std::size_t last = first + 1;
        std::size_t length = words[first].size();
        while (last < words.size() && length + 1 + words[last].size() <= width)
            length += 1 + words[last++].size();
        std::string line(words[first]);
        const std::size_t gaps = last - first - 1;
        // The room left goes to the gaps, the rightmost ones taking one more, as the Italian
        // lines are justified; the paragraph's last line keeps single spaces.
        const std::size_t room = last < words.size() && gaps > 0 ? width - length : 0;
        for (std::size_t gap = 0; gap < gaps; ++gap) {
            const std::size_t wider = gaps - room % gaps;
            line.append(1 + room / gaps + (gap >= wider ? 1 : 0), ' ');
            line += words[first + 1 + gap];
        }
        lines.push_back(std::move(line));
        first = last;
    }
    return lines;
}

namespace {

// The rows of a paragraph as a window `columns` wide shows them: its own lines, or re-flowed
// block by block when the window is narrower than they are (0: as they are). A '#' stands for
// the number of levels offered, a single digit.
std::vector<std::string> paragraphRows(Paragraph blocks, int top, int columns)
{
    const std::size_t width = paragraphWidth(blocks);
    std::vector<std::vector<std::string>> lines;
    std::size_t widest = 0;
    for (const char* block : blocks) {
        const char* shown = tr(block);
        lines.push_back(shown == block ? splitLines(block) : justifyText(shown, width));
        for (std::string& text : lines.back()) {
            for (char& c : text)
                if (c == '#')
                    c = static_cast<char>('0' + top);
            widest = std::max(widest, text.size());
        }
    }
    const bool reflow = columns > 0 && widest + 1 > static_cast<std::size_t>(columns);
    std::vector<std::string> rows;
    for (const std::vector<std::string>& texts : lines) {
        if (reflow) {
            // A block ends a sentence short of the edge: the break stays.
            const std::vector<std::string_view> views(texts.begin(), texts.end());
            for (std::string& row : reflowParagraph(views, columns - 1))
                rows.push_back(std::move(row));
        } else {
            rows.insert(rows.end(), texts.begin(), texts.end());
        }
    }
    return rows;
}

// A blank line, then every row on its own line, one space in from the edge.
void appendParagraph(std::string& text, Paragraph lines, int top, int columns)
{
    text += "\n";
    for (const std::string& row : paragraphRows(lines, top, columns)) {
        text += "\n ";
        text += row;
    }
}

// The parts of a help page: all its sections in one, or, for a window too short for that,
// parts split between sections. Each ends where its key wait's prompt begins.
void appendHelpPage(std::vector<std::string>& parts, std::string heading,
    std::span<const Paragraph> sections, int top, int columns, int rows)
{
    constexpr int kPromptRows = 2; // "\n\n " and the key prompt
    std::string part = std::move(heading);
    // The rows taken so far, the cursor's included.
    int rowsUsed = static_cast<int>(std::count(part.begin(), part.end(), '\n')) + 1;
    bool partBegun = false;
    for (Paragraph section : sections) {
        const int needed = 1 + static_cast<int>(paragraphRows(section, top, columns).size());
        if (rows > 0 && partBegun && rowsUsed + needed + kPromptRows > rows) {
            parts.push_back(part + "\n\n ");
            part.clear();
            rowsUsed = 1;
        }
        appendParagraph(part, section, top, columns);
        rowsUsed += needed;
        partBegun = true;
    }
    parts.push_back(part + "\n\n ");
}

// A heading in the chosen language, centred where the Italian one, `indent` spaces in, is.
std::string centred(const char* heading, std::size_t indent)
{
    const std::string_view shown = tr(heading);
    const std::size_t italian = std::string_view(heading).size();
    const std::size_t shift
        = (italian + 2 * indent > shown.size()) ? (italian + 2 * indent - shown.size()) / 2 : 0;
    return std::string(shift, ' ') + std::string(shown);
}

} // namespace

std::vector<std::string> reflowParagraph(std::span<const std::string_view> lines, int width)
{
    std::size_t widest = 0;
    for (std::string_view line : lines)
        widest = std::max(widest, line.size());
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string> out;
    std::string row;
    for (std::string_view line : lines) {
        // Words are what stands between blanks: the widened gaps of the justified lines go.
        for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;) {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            const std::string_view word = line.substr(at, end - at);
            if (!row.empty() && row.size() + 1 + word.size() > limit) {
                out.push_back(row);
                row.clear();
            }
            row += row.empty() ? "" : " ";
            row += word;
            at = line.find_first_not_of(' ', end);
        }
        // A line well short of the paragraph's right edge closed its sentence early: the break
        // stays.
        if (line.size() + 3 < widest && !row.empty()) {
            out.push_back(row);
            row.clear();
        }
    }
    if (!row.empty())
        out.push_back(row);
    return out;
}

std::string introductionScreen(int top, int columns)
{
    std::string text = "\n\n" + centred(N_("INTRODUZIONE AD TRAVOLINDE"), 35);
    if (top >= kMaestroLevel)
        appendParagraph(text, kIntroductionWithMaestro, top, columns);
    else
        appendParagraph(text, kIntroduction, top, columns);
    // The game screen is wider than a default console window.
    text += "\n\n ";
    text += tr("-->PER FAVORE, INGRANDIRE SUBITO QUESTA FINESTRA PRIMA DI CONTINUARE<--");
    // The English words are there for whoever reads no Italian: a translated screen has said
    // it in its own.
    if (!translated()) {
        text += "\n -->PLEASE, MAXIMIZE SOON THIS WINDOW BEFORE CONTINUING<--";
        text += "\n    Press any key to continue... ";
    }
    text += "\n    ";
    return text;
}

std::vector<std::string> helpScreens(int top, int columns, int rows)
{
    std::vector<std::string> parts;
    appendHelpPage(
        parts, "\n\n" + centred(N_("AIUTO DI TRAVOLINDE"), 46), kHelpFirstPage, top, columns, rows);
    if (top >= kMaestroLevel)
        appendHelpPage(parts, "", kHelpSecondPageWithMaestro, top, columns, rows);
    else
        appendHelpPage(parts, "", kHelpSecondPage, top, columns, rows);
    return parts;
}

std::string informationScreen()
{
    const std::string rule(46, '-');
    std::string text = "\n\n\n\n " + rule;
    text += "\n\n ";
    text += tr("Titolo del programma:");
    text += "\n TRAVOLINDE";
    text += "\n\n ";
    text += tr("Autore del programma e della sua icona:");
    text += "\n ";
    text += kAuthorName;
    text += "\n\n ";
    text += tr("Versione:");
    text += "\n ";
    // TRANSLATORS: the version's date, month and year.
    text += tr("04/2022");
    text += "\n\n " + rule;
    text += "\n\n\n ";
    return text;
}

void showIntroduction(Console& console)
{
    showIntroduction(console, kUsualTopLevel);
}

void showIntroduction(Console& console, int top)
{
    clearScreen(console);
    setColours(console, "3E");
    showScreen(console, [top](int columns, int) { return introductionScreen(top, columns); });
    pauseForKey(console);
}

void showHelp(Console& console)
{
    showHelp(console, kUsualTopLevel);
}

void showHelp(Console& console, int top)
{
    // The menu's colours stay on every part. How many parts there are is settled by the window
    // as each is shown; a part made again after a resize is the same part of the new split, or
    // its last.
    for (std::size_t part = 0;
         part < helpScreens(top, windowColumns(console), windowRows(console)).size(); ++part) {
        clearScreen(console);
        showScreen(console, [top, part](int columns, int rows) {
            const std::vector<std::string> parts = helpScreens(top, columns, rows);
            return parts[std::min(part, parts.size() - 1)];
        });
        pauseForKey(console);
    }
}

void showInformation(Console& console)
{
    setColours(console, "3E");
    clearScreen(console);
    showScreen(console, [](int, int) { return informationScreen(); });
    pauseForKey(console);
}

} // namespace travolinde
