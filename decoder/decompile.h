#pragma once

#include <string>
#include <string_view>

#include "constants/constants_table.h"
#include "decoder/line_map.h"
#include "decoder/output_lines.h"
#include "decoder/script_file.h"

namespace korvel {

// The report of an unknown code starts with this marker, at the end of the line it goes onto;
// every code of the run then follows as a space and the code in decimal, right-aligned in two
// characters, to the end of that line: " *** ...:  5 24 200". The desktop program looks for it
// to colour the reports and to step from one to the next.
inline constexpr std::string_view kUnknownCodeMarker = " *** UNKNOWN COMMAND OR ERROR:";

// Decodes the compiled script at path into lines: clears them, opens the file, writes the two
// comment lines and an empty line, skips the 8-byte file header and decodes block after block to
// the end of the file. Statement codes the format does not know are reported at the end of the
// last line, and decoding goes on. Errors (the file cannot be opened, it ends inside the header
// or a block) are thrown; the lines added before stay. Either way the lines are finished (see
// OutputLines::finish) before it returns or throws, so every line decoded reaches the sink.
// A cut script throws ReadBeyondEndError, which tells the block that was cut and where the file
// ended. Given a map, the decode also fills it with where each line came from (see LineMap).
void DecompileFile(const std::string& path, OutputLines& lines, const ConstantsTable& constants,
                   LineMap* map = nullptr);

// The same for a script that is already open; shownPath is the name quoted in the second
// comment line. Does not clear the lines, and finishes them as DecompileFile does. Returns how
// many bytes were reported as unknown statement codes.
std::size_t DecompileScript(ScriptFile& file, std::string_view shownPath, OutputLines& lines,
                            const ConstantsTable& constants, LineMap* map = nullptr);

}  // namespace korvel
