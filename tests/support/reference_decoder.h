#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "constants/constants_table.h"

namespace korvel::testing {

// A second decoder of compiled scripts, kept only to check the real one: plain code written
// straight from the format, one byte read at a time from the script in memory, every line a
// std::string in a list of lines, the numbers from the exact reference of exact_decimal and the
// constant names found by walking the table's list from its head. It shares no reader, renderer
// or buffer with the decoder, so the two agreeing on a script says the fast paths of the real
// one change nothing.
struct ReferenceDecoded {
    std::string text;       // every line decoded, each with its CR LF
    std::size_t lines = 0;  // how many lines that is
    std::string error;      // the message of the error that ended the decode; empty when none did
    std::size_t unknownCodes = 0;  // bytes reported as unknown statement codes
};

// Decodes script, the whole file's bytes, as the file shownPath, starting at depth zero. Runs
// to the end of the script or to the first read past it; the lines of the blocks completed
// before that are in text either way.
ReferenceDecoded referenceDecode(std::string_view script, std::string_view shownPath,
                                 const ConstantsTable& constants);

}  // namespace korvel::testing
