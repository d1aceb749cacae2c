/*
 * Fills the constants table from the file the options name or from the default location, and
 * decides whether a failed load stops the program.
 */
#include "cli/constants_setup.h"

#include "base/errors.h"

namespace korvel::cli {
namespace {

void warnIfReadAsOneLine(const std::string& path, const ConstantsLoad& load) {
    if (!load.readAsOneLine) return;
    printError("warning: " + path + " has LF line ends without CR; it was read as one line");
}

}  // namespace

bool loadConstants(const Options& options, ConstantsTable& constants) {
    if (options.constantsPath) {
        try {
            // The load runs first, as an argument of the call, so when it throws only the error is
            // printed.
            warnIfReadAsOneLine(*options.constantsPath,
                                constants.LoadConstantsFrom(*options.constantsPath));
        } catch (const Error& error) {
            printError(*options.constantsPath + ": " + error.what());
            return false;
        }
        return true;
    }
    const std::string path = defaultConstantsPath();
    try {
        warnIfReadAsOneLine(path, constants.LoadConstantsFrom(path));
    } catch (const Error& error) {
        printError("warning: " + path + ": " + error.what() + "; constants are shown as numbers");
    }
    // Reached even after a failed load, since numbers can stand in for the constants.
    return true;
}

}  // namespace korvel::cli
