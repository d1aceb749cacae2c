#include "cli/single_decode.h"

#include <unistd.h>

#include "cli/options.h"
#include "cli/stdout_sink.h"
#include "decoder/decompile.h"
#include "base/errors.h"
#include "decoder/output_lines.h"

namespace korvel::cli {

int decodeToStandardOutput(const std::string& script, const ConstantsTable& constants) {
    DescriptorSink sink(STDOUT_FILENO);
    OutputLines lines(sink);
    try {
        if (script == "-") {
            ScriptFile input = ScriptFile::fromDescriptor(STDIN_FILENO);
            DecompileScript(input, script, lines, constants);
        } else {
            DecompileFile(script, lines, constants);
        }
        lines.finish();
    } catch (const Error& error) {
        try {
            lines.finish();
        } catch (const Error&) {
            // Standard output itself failed; the error below is the one to report.
        }
        printError(script + ": " + error.what());
        return kExitFailed;
    }
    return 0;
}

}  // namespace korvel::cli
