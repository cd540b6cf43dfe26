#include "app/options.h"

namespace travolinde {

GameOptions parseGameOptions(const std::vector<std::string>& arguments)
{
    GameOptions options;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const std::string& argument = arguments[a];
        if (argument == "--analysis") {
            options.analysis = true;
        } else if (argument == "--record" || argument.rfind("--record=", 0) == 0) {
            if (argument == "--record" && a + 1 == arguments.size()) {
                options.error = "l'opzione --record vuole il nome di un file";
                break;
            }
            options.recordFile
                = argument == "--record" ? arguments[++a] : argument.substr(sizeof "--record");
            if (options.recordFile.empty()) {
                options.error = "l'opzione --record vuole il nome di un file";
                break;
            }
        } else {
            options.error = "opzione sconosciuta: '" + argument + "'";
            break;
        }
    }
    return options;
}

} // namespace travolinde
