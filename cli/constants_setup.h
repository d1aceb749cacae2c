#pragma once

#include "cli/options.h"
#include "constants/constants_table.h"

namespace korvel::cli {

// Loads the table the options name: the file named with --constants, or else the default one
// (the user's own table when there is one, else constants.ini beside the program; see
// constants/table_location.h). A file named with --constants must load (false, with the error
// printed, when it does not); the default one may be missing, which only gives a warning, and
// decoding goes on with what it loaded. A table with LF line ends but no CR, which is read as
// one single line, gives a warning either way.
bool loadConstants(const Options& options, ConstantsTable& constants);

}  // namespace korvel::cli
