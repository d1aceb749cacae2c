#pragma once

#include <string>

#include "constants/constants_table.h"

namespace korvel::cli {

// Decodes one script ("-" for standard input) to standard output. Returns the exit status:
// 0; 1 after printing the error when the script could not be decoded (the lines decoded
// before the error are written all the same) or standard output failed; 2 when standard output
// is the script itself.
int decodeToStandardOutput(const std::string& script, const ConstantsTable& constants);

}  // namespace korvel::cli
