#include "cli/single_decode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "base/errors.h"
#include "cli/error_text.h"
#include "cli/stdout_sink.h"
#include "decoder/decompile.h"
#include "decoder/output_lines.h"

namespace korvel::cli {
namespace {

constexpr std::string_view kStandardOutput = "standard output";

// True when standard output is the very file the script is read from (korvel-decode a.ibi >>
// a.ibi): the decode would read its own text back and grow until the disk is full.
bool writesIntoItself(const std::string& script) {
    struct stat out {};
    struct stat in {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return false;
    const int found = script == "-" ? ::fstat(STDIN_FILENO, &in) : ::stat(script.c_str(), &in);
    return found == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace

int decodeToStandardOutput(const Options& options, const ConstantsTable& constants) {
    const std::string& script = options.paths.front();
    if (writesIntoItself(script)) {
        printError(script + ": input file is output file");
        return kExitUsage;
    }
    DescriptorSink sink(STDOUT_FILENO);
    OutputLines lines(sink);
    lines.setOffsetPrefixes(options.offsets);
    std::size_t unknownCodes = 0;
    try {
        std::optional<ScriptFile> input;
        if (script == "-") {
            input.emplace(ScriptFile::fromDescriptor(STDIN_FILENO));
        } else {
            input.emplace(script);
        }
        unknownCodes = DecompileScript(*input, script, lines, constants);
    } catch (const OutputError& error) {
        printError(std::string(kStandardOutput) + ": " + error.what());
        return kExitFailed;
    } catch (const Error& error) {
        printError(script + ": " + errorText(error));
        // The lines before the error went out as well, unless standard output failed too.
        if (!sink.failure().empty()) printError(std::string(kStandardOutput) + ": " + sink.failure());
        return kExitFailed;
    }
    if (options.failOnUnknown && unknownCodes != 0) {
        printError(script + ": " + unknownCodesText(unknownCodes));
        return kExitFailed;
    }
    return 0;
}

}  // namespace korvel::cli
