#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "constants/constants_table.h"
#include "decoder/output_lines.h"
#include "decoder/script_file.h"

namespace korvel::testing {

// What a decode leaves, collected the way a front end sees it: the lines decoded before an
// error reach the text too. Only the program's own error is caught; anything else is a fault
// the caller should see.
struct Decoded {
    std::string text;       // what reached the sink, every line with its CR LF
    std::size_t lines = 0;  // the line count after the decode
    std::string error;      // the message of the error that ended the decode; empty when none did
    // Bytes reported as unknown statement codes. Known only when a script decoded from memory or
    // from an open file reached its end; DecompileFile does not tell, so from a path it stays 0.
    std::size_t unknownCodes = 0;
};

// The two comment lines every decode starts with, quoting path as given. An empty third line
// follows them, which a report of unknown codes may go onto.
std::string commentLines(std::string_view path);
// The three header lines: all that a script with nothing after its file header decodes to.
std::string headerLines(std::string_view path);

// Decodes an open script, quoted as shownPath, into lines of its own.
Decoded decodeScript(ScriptFile& file, std::string_view shownPath,
                     const ConstantsTable& constants = ConstantsTable());

// Decodes bytes from memory as the script "s.ibi".
Decoded decodeBytes(std::string_view bytes, const ConstantsTable& constants = ConstantsTable());

// Decodes the file at path with DecompileFile into lines whose sink is sink, which a test keeps
// to see what an earlier decode or earlier lines leave behind.
Decoded decodeFile(const std::string& path, StringSink& sink, OutputLines& lines,
                   const ConstantsTable& constants = ConstantsTable());

// The same into lines of its own.
Decoded decodeFile(const std::string& path, const ConstantsTable& constants = ConstantsTable());

}  // namespace korvel::testing
