#pragma once

#include "cli/options.h"
#include "constants/constants_table.h"

namespace korvel::cli {

// Loads the table the options name. A file named with --constants must load (false, with the
// error printed, when it does not); the default constants.ini may be missing, which only gives
// a warning, and decoding goes on with an empty table.
bool loadConstants(const Options& options, ConstantsTable& constants);

}  // namespace korvel::cli
