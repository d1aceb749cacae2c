#pragma once

#include <cstddef>

#include "constants/constants_table.h"
#include "decoder/output_lines.h"
#include "decoder/script_file.h"

namespace korvel {

// What one decode shares between the driver and the statement handlers. Each decode has its
// own, so that decodes are independent of each other.
struct DecodeContext {
    ScriptFile& file;
    OutputLines& lines;
    const ConstantsTable& constants;
    // The blocks open: every statement line starts with one TAB per open block. Kept as a
    // count, as the TABs are written by wide stores of their own and never copied from a text.
    std::size_t depth = 0;
};

}  // namespace korvel
