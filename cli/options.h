#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/standard_error.h"

namespace korvel::cli {

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// More workers than this only queue on the kernel's locks; -j is held to it.
inline constexpr unsigned kMostJobs = 256;

struct Options {
    // Unset: constants.ini beside the program. Set, even to "", the file that must load.
    std::optional<std::string> constantsPath;
    std::string outputDir;  // empty: decode one script to standard output
    unsigned jobs = 0;      // 0: one per core
    bool offsets = false;   // every line preceded by its block's offset in the script
    bool quiet = false;     // errors and warnings only: no progress, summary or notes
    bool failOnUnknown = false;  // a script with unknown statement codes fails
    std::vector<std::string> paths;
};

// Parses the command line. Prints the help or the version and exits 0 when asked; prints the
// usage and exits 2 on a wrong command line, which includes a folder named without -o.
Options parseOptions(int argc, char** argv);

}  // namespace korvel::cli
