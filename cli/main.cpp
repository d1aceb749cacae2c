// korvel-decode: the command-line face of the decoder. Decodes one script to standard output,
// or with -o a whole tree of scripts into a folder.

#include "cli/batch_decode.h"
#include "cli/constants_setup.h"
#include "cli/options.h"
#include "cli/single_decode.h"
#include "constants/constants_table.h"

int main(int argc, char** argv) {
    using namespace korvel::cli;
    const Options options = parseOptions(argc, argv);
    korvel::ConstantsTable constants;
    if (!loadConstants(options, constants)) return kExitUsage;
    if (options.outputDir.empty()) return decodeToStandardOutput(options.paths.front(), constants);
    return decodeBatch(options, constants);
}
