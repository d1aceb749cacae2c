#pragma once

#include <string>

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
    // TAB characters put before every statement line: one per open block.
    std::string Indent;
};

}  // namespace korvel
