#pragma once

#include <array>
#include <cstdint>

#include "decoder/decode_context.h"

namespace korvel {

// Decodes the rest of one block: entered just after the statement code byte, with the file
// positioned on the remaining 8 bytes of the block header. Adds the statement's line or lines
// only after all of its members have been read, so a block cut short adds nothing.
using StatementHandler = void (*)(DecodeContext&);

// Every code's handler, null for a code the format does not know; made from the statement
// table at compile time.
extern const std::array<StatementHandler, 256> kStatementHandlers;

// The handler of a statement code, or null for a code the format does not know. Inline: it is
// looked up once per block.
inline StatementHandler statementHandler(std::uint8_t code) { return kStatementHandlers[code]; }

}  // namespace korvel
