// korvel-decode: decodes one compiled script to standard output.

#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/stdout_sink.h"
#include "constants/constants_table.h"
#include "decoder/decompile.h"
#include "decoder/errors.h"
#include "decoder/output_lines.h"
#include "decoder/program_name.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "Usage: korvel-decode [--constants FILE] SCRIPT\n";

constexpr const char* kHelp =
    "Usage: korvel-decode [--constants FILE] SCRIPT\n"
    "Decodes the compiled script SCRIPT (.ibi) and writes its source text to standard\n"
    "output, every line ending in CR LF: the bytes the desktop program saves.\n"
    "\n"
    "  -c, --constants FILE  take constant names from FILE instead of the constants.ini\n"
    "                        beside the program\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Exit status: 0 decoded, 1 the script could not be decoded (the lines decoded before\n"
    "the error are written all the same), 2 wrong usage or an unreadable constants file.\n"
    "\n"
    "Example: korvel-decode intro.ibi > intro.txt\n";

void printError(const std::string& message) {
    std::fprintf(stderr, "korvel-decode: %s\n", message.c_str());
}

struct Options {
    std::string constantsPath;  // empty: constants.ini beside the program
    std::string script;
};

// Parses the command line; exits on --help, --version and usage errors.
Options parseOptions(int argc, char** argv) {
    static const option kLongOptions[] = {
        {"constants", required_argument, nullptr, 'c'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    int choice;
    while ((choice = getopt_long(argc, argv, "c:hV", kLongOptions, nullptr)) != -1) {
        switch (choice) {
            case 'c':
                options.constantsPath = optarg;
                break;
            case 'h':
                std::fputs(kHelp, stdout);
                std::exit(0);
            case 'V':
                std::printf("korvel-decode (%s)\n", std::string(korvel::kProgramVersion).c_str());
                std::exit(0);
            default:
                std::fputs(kUsage, stderr);
                std::exit(kExitUsage);
        }
    }
    if (argc - optind != 1) {
        std::fputs(kUsage, stderr);
        std::exit(kExitUsage);
    }
    options.script = argv[optind];
    return options;
}

// Loads the table the options name. A named file must load; the default one may be missing.
bool loadConstants(const Options& options, korvel::ConstantsTable& constants) {
    if (!options.constantsPath.empty()) {
        try {
            constants.LoadConstantsFrom(options.constantsPath);
        } catch (const korvel::Error& error) {
            printError(options.constantsPath + ": " + error.what());
            return false;
        }
        return true;
    }
    const std::string path = korvel::defaultConstantsPath();
    try {
        constants.LoadConstantsFrom(path);
    } catch (const korvel::Error& error) {
        printError("warning: " + path + ": " + error.what() + "; constants are shown as numbers");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    korvel::ConstantsTable constants;
    if (!loadConstants(options, constants)) return kExitUsage;

    korvel::DescriptorSink sink(STDOUT_FILENO);
    korvel::OutputLines lines(sink);
    try {
        korvel::DecompileFile(options.script, lines, constants);
        lines.finish();
    } catch (const korvel::Error& error) {
        try {
            lines.finish();
        } catch (const korvel::Error&) {
            // Standard output itself failed; the decode error below is the one to report.
        }
        printError(options.script + ": " + error.what());
        return kExitFailed;
    }
    return 0;
}
