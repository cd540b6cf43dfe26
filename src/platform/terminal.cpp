// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"

#include "platform/format.h"
#include "platform/messages.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace travolinde {

// Builds the one-line texts for fatal errors and reads the colour preference; writing them out is
// left to the caller.
std::string outputErrorLine(int error, std::string_view program)
{
    std::string line(program);
    line += ": ";
    line += tr("impossibile scrivere sull'uscita standard");
    // With 0 there is no system error to name, so the line ends after the message.
    if (error != 0) {
        line += ": ";
        line += std::strerror(error);
    }
    return line + "\n";
}

} // namespace travolinde

namespace travolinde {

bool noColourWanted()
{
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

std::string faultLine(std::exception_ptr fault)
{
    std::string line = "travolinde: ";
    line += tr("errore interno");
    // An exception_ptr gives up its text only when rethrown; a null one, or one not derived from
    // std::exception, adds no detail.
    try {
        if (fault)
            std::rethrow_exception(fault);
    } catch (const std::exception& error) {
        line += ": ";
        line += error.what();
    } catch (...) {
    }
    return line + "\n";
}

} // namespace travolinde
