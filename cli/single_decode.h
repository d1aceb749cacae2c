#pragma once

#include "cli/options.h"
#include "constants/constants_table.h"

namespace korvel::cli {

// Decodes the one script of the options ("-" for standard input) to standard output. Returns
// the exit status: 0; 1 after printing the error when the script could not be decoded (the
// lines decoded before the error are written all the same) or standard output failed, and
// with --fail-on-unknown when the script has unknown statement codes (named with their
// number; its text is written all the same); 2 when standard output is the script itself.
int decodeToStandardOutput(const Options& options, const ConstantsTable& constants);

}  // namespace korvel::cli
