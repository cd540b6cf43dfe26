#include "app/text_screens.h"

#include "levels/level_table.h"
#include "platform/console.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace travolinde {

namespace {

using Paragraph = std::span<const std::string_view>;

// The long texts, one entry per screen line, without the leading space. Full lines are
// justified by hand to one right edge per paragraph (widened gaps of two or three spaces);
// the last line of a paragraph, and one that closes a sentence early, stay short.
// clang-format off
constexpr std::string_view kIntroduction[] = {
    "QUESTO GIOCO, DI TIPO COMPETITIVO MA ANCHE RICREATIVO, E' NATO QUASI COL PROPOSITO  DI  DIVERTIRE",
    "PIU' CHE DI ESSERE UNA DIFFICILE SFIDA CON IL COMPUTER. AD OGNI NUOVA PARTITA IL  PROGRAMMA  CREA",
    "UNO SCHEMA CASUALE DI LETTERE DELL'ALFABETO, RACCHIUSE IN UNA CORNICE CHE SEGNA IL LIMITE  FISICO",
    "DEL GIOCO: COSI' OGNI PARTITA E' SEMPRE NUOVA E DIVERSA DA TUTTE LE ALTRE.",
    "GIOCARE SIGNIFICA DIGITARE UNA LETTERA MAIUSCOLA AD OGNI TURNO; LA LETTERA SCELTA DIVENTA  SUBITO",
    "MINUSCOLA AL SUO POSTO NELLO SCHEMA, PER INDICARE CHE NESSUNO DEI DUE GIOCATORI PUO' PIU' USARLA.",
    "LO SCOPO DEL GIOCO E' COMPIERE, PASSANDO DA UNA LETTERA ALL'ALTRA, IL PERCORSO TOTALE PIU'  BREVE",
    "ATTRAVERSO LE LETTERE CHE SI SONO SCELTE DURANTE LA PARTITA.",
    "IL COMPUTER PUO' GIOCARE SU # LIVELLI, CIOE' CON # ALGORITMI DIVERSI, E CERCA SEMPRE  DI  VINCERE",
    "LEALMENTE: OGNI VOLTA PROGETTA UN SUO PERCORSO BREVE SENZA  BADARE  A  QUELLO  DEL  GIOCATORE,  E",
    "PROPRIO QUESTO SUO MODO DI GIOCARE PUO' RISULTARE SORPRENDENTEMENTE INTERESSANTE.",
    "NON C'E' ALCUNA GRAFICA VERA E PROPRIA, A PARTE GLI SFONDI E I TESTI COLORATI: TUTTO IL RESTO  E'",
    "FATTO  CON  I  SOLI  SIMBOLI  DELLA  TASTIERA.  TUTTAVIA   TRAVOLINDE,   PUR   ESSENDO   SOLTANTO",
    "UN'APPLICAZIONE PER CONSOLE, PUO' METTERE ALLA PROVA,  PARTITA  DOPO  PARTITA,  LA  CAPACITA'  DI",
    "PRENDERE DECISIONI, IL  SENSO  DELL'ORIENTAMENTO,  LA  LOGICA  E  L'ABILITA'  NELL'OTTIMIZZARE  I",
    "PERCORSI TRA LUOGHI DIVERSI.",
    "PER TUTTI QUESTI MOTIVI, A CHI GIOCA PER LA PRIMA VOLTA, L'AUTORE CONSIGLIA VIVAMENTE DI  LEGGERE",
    "CON ATTENZIONE L'AIUTO DI TRAVOLINDE PRIMA DI GIOCARE. BUON DIVERTIMENTO!!!",
};

// The same with MAESTRO offered, the one level that also weighs the player's path.
constexpr std::string_view kIntroductionWithMaestro[] = {
    kIntroduction[0], kIntroduction[1], kIntroduction[2], kIntroduction[3], kIntroduction[4],
    kIntroduction[5], kIntroduction[6], kIntroduction[7], kIntroduction[8],
    "LEALMENTE: OGNI VOLTA PROGETTA UN SUO PERCORSO BREVE, E SOLO IL MAESTRO BADA ANCHE A  QUELLO  DEL",
    "GIOCATORE; PROPRIO QUESTO SUO MODO DI GIOCARE PUO' RISULTARE SORPRENDENTEMENTE INTERESSANTE.",
    kIntroduction[11], kIntroduction[12], kIntroduction[13], kIntroduction[14], kIntroduction[15],
    kIntroduction[16], kIntroduction[17],
};

constexpr std::string_view kHelpIntroduction[] = {
    "-INTRODUZIONE: PER  QUESTO  GIOCO  E' SOLO  NECESSARIA  LA  CONOSCENZA  DELL'ALFABETO.  TRAVOLINDE  E'  UN  GIOCO",
    "COMPETITIVO MA ANCHE RICREATIVO, NEL QUALE IL COMPUTER E' STATO PROGRAMMATO NON SOLO PER DIVERTIRE, MA ANCHE  PER",
    "FAR RAGIONARE IN UN MODO INSOLITO, DIVERSO DA QUELLO DI TUTTI I GIORNI.",
};

constexpr std::string_view kHelpPhilosophy[] = {
    "-FILOSOFIA DEL GIOCO: I LIVELLI DI DIFFICOLTA'  SONO  STATI  PENSATI  IN  MODO  DA  RENDERE  IL  COMPUTER  SEMPRE",
    "PIU' COMPETITIVO MAN MANO CHE SI SALE DI LIVELLO; TUTTAVIA IL COMPUTER NON HA MAI LO  SCOPO  DI  FAR  PERDERE  IL",
    "GIOCATORE: CERCA SOLTANTO DI TRACCIARE IL PERCORSO PIU' BREVE CHE GLI RIESCE, MIGLIORANDO  LA  PROPRIA  POSIZIONE",
    "SENZA NECESSARIAMENTE PEGGIORARE QUELLA DELL'AVVERSARIO.",
    "IN QUESTO SENSO SI COMPORTA COME UN ATLETA CHE, IN GARA, NON PENSA AD OSTACOLARE GLI ALTRI CONCORRENTI, MA  CERCA",
    "SOLO DI MIGLIORARE IL PROPRIO RECORD PERSONALE.",
};

constexpr std::string_view kHelpLimits[] = {
    "-LIMITI DEL GIOCO: IL COMPUTER E' POCO COMPETITIVO NEI LIVELLI PIU' BASSI,  SOPRATTUTTO  SE  GIOCA  PER  SECONDO.",
    "TUTTAVIA, SE SI GIOCA RISPETTANDO LO SPIRITO DEL GIOCO, OPPURE SE IL GIOCATORE LASCIA AL COMPUTER LA PRIMA MOSSA,",
    "SPESSO IL COMPUTER GIOCA IN MODO STIMOLANTE, E LO FA SEMPRE DI PIU' MAN MANO CHE SI SALE DI LIVELLO.",
};

constexpr std::string_view kHelpHowToPlay[] = {
    "-COME SI GIOCA: CI SI MUOVE ALL'INTERNO DELLO SCHEMA DA UNA LETTERA  ALL'ALTRA,  NOTANDO  CHE  LE  LETTERE  USATE ",
    "DIVENTANO MINUSCOLE E NON POSSONO PIU' ESSERE UTILIZZATE. IL PERCORSO VIENE CALCOLATO AUTOMATICAMENTE IN  METRI  E",
    "VINCE CHI HA TRACCIATO IL PERCORSO PIU' BREVE ATTRAVERSO LE 13 LETTERE CHE HA SCELTO; TALE PERCORSO  E'  LA  SOMMA",
    "DEI 12 PERCORSI CHE UNISCONO OGNI LETTERA ALLA SUCCESSIVA.",
};

constexpr std::string_view kHelpInputRule[] = {
    "-REGOLA DI INPUT: BISOGNA INSERIRE, OGNI VOLTA CHE IL PROGRAMMA LO CHIEDE, UNA SOLA  LETTERA  MAIUSCOLA,  BADANDO",
    "CHE SIA TRA QUELLE CONSENTITE; ALTRIMENTI IL PROGRAMMA SEGNALA L'ERRORE E RIPETE LA DOMANDA.",
};

constexpr std::string_view kHelpOpening[] = {
    "-INIZIO DI PARTITA: PER VINCERE QUESTO GIOCO BISOGNA COMINCIARE  BENE.  A  VOLTE  NON  E'  COSI'  SEMPLICE  DATA",
    "LA GRANDE VARIETA' DI APERTURE CASUALI. OVVIAMENTE, LA PRIMA LETTERA SEGNA PERCORSO TOTALE ZERO.",
};

constexpr std::string_view kHelpMechanism[] = {
    "-MECCANISMO DEL GIOCO: IL GIOCO FUNZIONA A PARTIRE DAI LIVELLI DI DIFFICOLTA' PIU' BASSI  CON  LE  PIU'  SEMPLICI",
    "FORMULE SCOLASTICHE, MENTRE NEI LIVELLI PIU' ALTI USA FORMULE RICAVATE DALL'OSSERVAZIONE DI COME SI  RELAZIONANO,",
    "NELLA PRATICA, LE GRANDEZZE FONDAMENTALI DEL GIOCO: IN QUESTO MODO VIENE CALCOLATO, AD OGNI MOSSA,  UN  VANTAGGIO",
    "MATEMATICO DI UNA LETTERA RISPETTO AD UN'ALTRA. QUESTO MECCANISMO RESTA VALIDO FINO AL LIVELLO  ESPERTO2,  MENTRE",
    "IL LIVELLO PROVETTO, DESCRITTO NELLA PAGINA SEGUENTE, SEGUE UN CRITERIO TUTTO SUO.",
};

constexpr std::string_view kHelpProvetto[] = {
    "-LIVELLO PROVETTO: QUEST'ULTIMO, PIU' FLESSIBILE DEGLI  ALTRI  LIVELLI,  COMBINA  DUE  MODI  DI  GIOCO  DIVERSI.",
    "NEL PRIMO MODO IL LIVELLO ELABORA INNUMEREVOLI PERCORSI PARZIALI E UTILIZZA IL  MIGLIORE;  NEL  SECONDO  SCEGLIE",
    "SEMPLICEMENTE LA LETTERA PIU' VICINA. QUALE DEI DUE MODI VENGA USATO DIPENDE DAL TURNO DI GIOCO  OPPURE  DA  UNA",
    "SEMPLICE EURISTICA. COSI' IL LIVELLO RISULTA EQUILIBRATO QUANDO IL COMPUTER GIOCA PER PRIMO, E LEGGERMENTE  PIU'",
    "FORTE QUANDO GIOCA PER SECONDO.",
};

constexpr std::string_view kHelpMaestro[] = {
    "-LIVELLO MAESTRO: L'OTTAVO LIVELLO, OFFERTO DAL MENU SOLO SE IL GIOCO VIENE AVVIATO CON L'APPOSITA OPZIONE, GIOCA",
    "IN MODO PERFETTO. CONSIDERA TUTTI I SEGUITI POSSIBILI DELLA PARTITA,  FINO  ALL'ULTIMA  LETTERA,  E  SCEGLIE  UNA",
    "LETTERA CHE GLI ASSICURA IL RISULTATO MIGLIORE CONTRO QUALUNQUE RISPOSTA  APPENA  RIESCE  A  DIMOSTRARLO  IN  TRE",
    "SECONDI; PRIMA PRENDE LA MIGLIORE TROVATA. PENSA ANCHE MENTRE IL  GIOCATORE  SCEGLIE  E  BADA  AL  SUO  PERCORSO.",
    "CHI APRE LA PARTITA HA UN GRANDE VANTAGGIO: IL MAESTRO PUO' PERDERE, MA SOLO UNA PARTITA  GIA'  PERSA  QUANDO  HA",
    "SCELTO PER LA PRIMA VOLTA CON UNA DIMOSTRAZIONE.",
};

constexpr std::string_view kHelpLastAdvice[] = {
    "-ULTIMI CONSIGLI SUL GIOCO: E' CONVENIENTE GIOCARE TUTTI  I  LIVELLI  E  PROVARE  ANCHE  QUELLI  INFERIORI  GIA'",
    "SUPERATI, PERCHE' A VOLTE POSSONO TORNARE A VINCERE  IN  MODO  DEL  TUTTO  INASPETTATO,  SOPRATTUTTO  QUANDO  IL",
    "COMPUTER GIOCA PER PRIMO.",
};

constexpr std::string_view kHelpAuthorNote[] = {
    "-NOTA DELL'AUTORE:  SE  SI  VEDONO  DELLE  FRASI  AL  POSTO  DELL'INPUT  O  CASELLE  COLORATE   SULLO   SCHERMO",
    "VUOL DIRE CHE E' STATO PREMUTO INAVVERTITAMENTE UN TASTO DEL MOUSE; IN TAL CASO BASTA PREMERE IL  TASTO  ESCAPE",
    "PER ELIMINARLE. BUON DIVERTIMENTO!!!",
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

// The rows of a paragraph as a window `columns` wide shows them: its own lines, or re-flowed
// when the window is narrower than they are (0: as they are). A '#' stands for the number of
// levels offered, a single digit.
std::vector<std::string> paragraphRows(Paragraph lines, int top, int columns)
{
    std::vector<std::string> texts;
    std::size_t widest = 0;
    for (std::string_view line : lines) {
        std::string& text = texts.emplace_back(line);
        for (char& c : text)
            if (c == '#')
                c = static_cast<char>('0' + top);
        widest = std::max(widest, text.size());
    }
    if (columns > 0 && widest + 1 > static_cast<std::size_t>(columns)) {
        const std::vector<std::string_view> views(texts.begin(), texts.end());
        return reflowParagraph(views, columns - 1);
    }
    return texts;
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
    std::string text = "\n\n" + std::string(35, ' ') + "INTRODUZIONE AD TRAVOLINDE";
    if (top >= kMaestroLevel)
        appendParagraph(text, kIntroductionWithMaestro, top, columns);
    else
        appendParagraph(text, kIntroduction, top, columns);
    // The game screen is wider than a default console window.
    text += "\n\n -->PER FAVORE, INGRANDIRE SUBITO QUESTA FINESTRA PRIMA DI CONTINUARE<--";
    text += "\n -->PLEASE, MAXIMIZE SOON THIS WINDOW BEFORE CONTINUING<--";
    text += "\n    Press any key to continue... \n    ";
    return text;
}

std::vector<std::string> helpScreens(int top, int columns, int rows)
{
    std::vector<std::string> parts;
    appendHelpPage(parts, "\n\n" + std::string(46, ' ') + "AIUTO DI TRAVOLINDE", kHelpFirstPage,
        top, columns, rows);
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
    text += "\n\n Titolo del programma:";
    text += "\n TRAVOLINDE";
    text += "\n\n Autore del programma e della sua icona:";
    text += "\n ";
    text += kAuthorName;
    text += "\n\n Versione:";
    text += "\n 04/2022";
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
