#include "platform/console.h"

#include "platform/legacy_console.h"
#include "platform/terminal.h"

#include <array>
#include <istream>
#include <ostream>

namespace travolinde {

namespace {

constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J\x1b[3J";
constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kPausePrompt = "Premere un tasto per continuare . . . ";

// Text and background SGR codes of the sixteen console colours, by hexadecimal digit.
constexpr std::array<int, 16> kTextCodes
    = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// True where the window is cleared and coloured through the system rather than by escape
// sequences; what was written so far must reach the window first.
bool throughLegacyConsole(Console& console)
{
    if (!console.outputIsTerminal || !legacyConsole())
        return false;
    console.out->flush();
    return true;
}

} // namespace

void write(Console& console, std::string_view text)
{
    console.out->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void clearScreen(Console& console)
{
    if (throughLegacyConsole(console)) {
        clearLegacyConsole();
        return;
    }
    write(console, console.outputIsTerminal ? kClearTerminal : "\f");
}

std::string colourSequence(std::string_view code, bool outputIsTerminal)
{
    if (!outputIsTerminal || code.size() != 2)
        return {};
    int background = hexDigit(code[0]);
    int text = hexDigit(code[1]);
    if (background < 0 || text < 0)
        return {};
    // Background codes are the text codes plus ten, in both the dark and the bright half.
    return "\x1b[" + std::to_string(kTextCodes[background] + 10) + ";"
        + std::to_string(kTextCodes[text]) + "m\x1b[2J\x1b[H";
}

void setColours(Console& console, std::string_view code)
{
    if (throughLegacyConsole(console)) {
        if (code.size() == 2 && hexDigit(code[0]) >= 0 && hexDigit(code[1]) >= 0)
            setLegacyColours(hexDigit(code[0]), hexDigit(code[1]));
        return;
    }
    write(console, colourSequence(code, console.outputIsTerminal));
}

void pauseForKey(Console& console)
{
    write(console, kPausePrompt);
    console.out->flush();
    if (console.inputIsTerminal)
        waitForOneKey();
    else
        readLine(console);
    write(console, "\n");
}

std::optional<std::string> readLine(Console& console)
{
    console.out->flush();
    std::string line;
    if (!std::getline(*console.in, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void restoreColours(Console& console)
{
    if (throughLegacyConsole(console))
        resetLegacyColours();
    else if (console.outputIsTerminal)
        write(console, kResetColours);
    console.out->flush();
}

int characterCount(std::string_view line)
{
    int count = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        auto lead = static_cast<unsigned char>(line[i]);
        std::size_t length = lead < 0x80     ? 1
            : (lead >= 0xC2 && lead <= 0xDF) ? 2
            : (lead >= 0xE0 && lead <= 0xEF) ? 3
            : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                             : 1;
        bool valid = i + length <= line.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
        i += valid ? length : 1;
        ++count;
    }
    return count;
}

} // namespace travolinde
