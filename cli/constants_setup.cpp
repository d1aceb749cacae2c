#include "cli/constants_setup.h"

#include "base/errors.h"

namespace korvel::cli {

bool loadConstants(const Options& options, ConstantsTable& constants) {
    if (options.constantsPath) {
        try {
            constants.LoadConstantsFrom(*options.constantsPath);
        } catch (const Error& error) {
            printError(*options.constantsPath + ": " + error.what());
            return false;
        }
        return true;
    }
    const std::string path = defaultConstantsPath();
    try {
        constants.LoadConstantsFrom(path);
    } catch (const Error& error) {
        printError("warning: " + path + ": " + error.what() + "; constants are shown as numbers");
    }
    return true;
}

}  // namespace korvel::cli
