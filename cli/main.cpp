// korvel-decode: the command-line face of the decoder. Decodes one script to standard output,
// or with -o a whole tree of scripts into a folder.

#include <csignal>
#include <exception>
#include <string>

#include "cli/batch_decode.h"
#include "cli/constants_setup.h"
#include "cli/options.h"
#include "cli/single_decode.h"
#include "constants/constants_table.h"

int main(int argc, char** argv) {
    using namespace korvel::cli;
    // A file-size limit makes a write fall short, with "Disk full" for the output that met it,
    // instead of ending the run with every later script undecoded.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const Options options = parseOptions(argc, argv);
        korvel::ConstantsTable constants;
        if (!loadConstants(options, constants)) return kExitUsage;
        if (options.outputDir.empty()) return decodeToStandardOutput(options, constants);
        return decodeBatch(options, constants);
    } catch (const std::exception& error) {
        // Nothing else may end the program with an abort: out of memory, say.
        printError(std::string("error: ") + error.what());
        return kExitFailed;
    }
}
