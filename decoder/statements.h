#pragma once

#include <cstdint>

#include "decoder/decode_context.h"

namespace korvel {

// Decodes the rest of one block: entered just after the statement code byte, with the file
// positioned on the remaining 8 bytes of the block header. Adds the statement's line or lines
// only after all of its members have been read, so a block cut short adds nothing.
using StatementHandler = void (*)(DecodeContext&);

// The handler of a statement code, or null for a code the format does not know.
StatementHandler statementHandler(std::uint8_t code);

}  // namespace korvel
