#pragma once

#include "cli/options.h"
#include "constants/constants_table.h"

namespace korvel::cli {

// Decodes every script that the options' PATHs hold into the output folder, in parallel.
// Returns the exit status: 0 all decoded, 1 any failed, 2 nothing written because an output
// would overwrite an input or another output.
int decodeBatch(const Options& options, const ConstantsTable& constants);

}  // namespace korvel::cli
