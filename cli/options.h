#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel::cli {

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Options {
    // Unset: constants.ini beside the program. Set, even to "", the file that must load.
    std::optional<std::string> constantsPath;
    std::string outputDir;  // empty: decode one script to standard output
    unsigned jobs = 0;      // 0: one per core
    std::vector<std::string> paths;
};

// Parses the command line. Prints the help or the version and exits 0 when asked; prints the
// usage and exits 2 on a wrong command line.
Options parseOptions(int argc, char** argv);

// Prints "korvel-decode: MESSAGE" on standard error.
void printError(const std::string& message);

}  // namespace korvel::cli
