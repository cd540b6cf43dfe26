#include "platform/terminal.h"

#include <cstring>

namespace travolinde {

std::string outputErrorLine(int error)
{
    std::string line = "travolinde: impossibile scrivere sull'uscita standard";
    if (error != 0) {
        line += ": ";
        line += std::strerror(error);
    }
    return line + "\n";
}

} // namespace travolinde
