#include "tests/support/decode_text.h"

#include "base/errors.h"
#include "decoder/decompile.h"

namespace korvel::testing {
namespace {

// Runs decode, which returns the count of unknown codes, and collects what it left. The decode
// functions finish the lines themselves, on success and on error, so nothing is finished here:
// a text that misses its last line is theirs to answer for.
template <typename Decode>
Decoded collect(const StringSink& sink, const OutputLines& lines, Decode decode) {
    Decoded decoded;
    try {
        decoded.unknownCodes = decode();
    } catch (const Error& error) {
        decoded.error = error.what();
    }
    decoded.lines = lines.count();
    decoded.text = sink.text();
    return decoded;
}

}  // namespace

Decoded decodeScript(ScriptFile& file, std::string_view shownPath,
                     const ConstantsTable& constants) {
    StringSink sink;
    OutputLines lines(sink);
    return collect(sink, lines, [&] { return DecompileScript(file, shownPath, lines, constants); });
}

Decoded decodeBytes(std::string_view bytes, const ConstantsTable& constants) {
    ScriptFile file = ScriptFile::fromMemory(bytes);
    return decodeScript(file, "s.ibi", constants);
}

Decoded decodeFile(const std::string& path, StringSink& sink, OutputLines& lines,
                   const ConstantsTable& constants) {
    return collect(sink, lines, [&] {
        DecompileFile(path, lines, constants);
        return std::size_t{0};
    });
}

Decoded decodeFile(const std::string& path, const ConstantsTable& constants) {
    StringSink sink;
    OutputLines lines(sink);
    return decodeFile(path, sink, lines, constants);
}

}  // namespace korvel::testing
