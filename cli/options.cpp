/*
 * Turns the command line into an Options value or ends the program. parseOptions lets getopt_long
 * walk the options, takes the remaining arguments as paths, and then checks the combinations that
 * need the whole line, such as -j without -o. Wrong input goes through usageError, which exits
 * with 2; help and version exit with 0. A caller that gets a value back therefore has at least one
 * path.
 */
#include "cli/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/program_name.h"
#include "cli/standard_error.h"

namespace korvel::cli {
namespace {

constexpr const char* kUsage =
    "Usage: korvel-decode [--constants FILE] SCRIPT\n"
    "       korvel-decode [--constants FILE] [-j N] -o OUTDIR PATH...\n"
    "Try 'korvel-decode --help' for more.\n";

// The 256 under -j is written out by hand and has to follow kMostJobs.
constexpr const char* kHelp =
    "Usage: korvel-decode [--constants FILE] SCRIPT\n"
    "       korvel-decode [--constants FILE] [-j N] -o OUTDIR PATH...\n"
    "\n"
    "Decodes compiled scripts (.ibi) back into their source text.\n"
    "\n"
    "With one SCRIPT, writes its source text to standard output, every line ending in\n"
    "CR LF: the bytes the desktop program saves for it. SCRIPT '-' reads standard input.\n"
    "\n"
    "With -o, decodes every PATH into OUTDIR: a PATH that is a folder is searched\n"
    "recursively for files whose names end in 'ibi' (in any case), and each script goes\n"
    "to OUTDIR/<its path below PATH>/<name>.txt, folders made as needed. Scripts are\n"
    "decoded in parallel; a progress bar is shown when standard error is a terminal, and\n"
    "a summary at the end. A script that fails keeps the lines decoded before the error\n"
    "in its file, is named on standard error, and the run goes on. Inputs are never\n"
    "overwritten, and every file is written whole or not at all.\n"
    "\n"
    "Options:\n"
    "  -c, --constants FILE  take constant names from FILE instead of the default table:\n"
    "                        $XDG_CONFIG_HOME/korvel/constants.ini (~/.config/korvel/...)\n"
    "                        when it exists, else constants.ini beside the program (a\n"
    "                        default table that does not load only gives a warning)\n"
    "  -o, --output OUTDIR   decode every PATH into the folder OUTDIR\n"
    "  -j, --jobs N          decode N scripts at a time (default: one per core, at most\n"
    "                        256)\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Only regular files are replaced, and nothing is written outside OUTDIR.\n"
    "\n"
    "Exit status: 0 every script decoded; 1 a script could not be decoded or its output\n"
    "not written (the error is on standard error); 2 a wrong command line, an unreadable\n"
    "constants FILE, outputs that would overwrite an input or each other, or standard\n"
    "output that is the script itself (nothing is written then); 129, 130, 143 ended by\n"
    "SIGHUP, SIGINT or SIGTERM (a batch removes its temporaries and prints its summary).\n"
    "\n"
    "Examples:\n"
    "  korvel-decode intro.ibi > intro.txt\n"
    "  korvel-decode --constants my-constants.ini intro.ibi\n"
    "  korvel-decode -o decoded scripts/          (scripts/a/b.ibi -> decoded/a/b.txt)\n"
    "  korvel-decode -j 4 -o decoded one.ibi two.IBI\n";

// An empty message prints the usage alone. std::exit does not unwind the stack, so destructors of
// the callers' locals do not run.
[[noreturn]] void usageError(const std::string& message) {
    if (!message.empty()) printError(message);
    std::fputs(kUsage, stderr);
    std::exit(kExitUsage);
}

// Returns 1 to kMostJobs, never 0, which Options keeps for a -j that was not given. A sign, a
// space or an empty text ends in usageError.
unsigned parseJobs(std::string_view text) {
    // Counted no further than past the most, so that no number of digits can overflow.
    unsigned jobs = 0;
    if (text.empty()) usageError("-j takes a whole number from 1 up");
    for (const char c : text) {
        if (c < '0' || c > '9') usageError("-j takes a whole number from 1 up");
        // Past kMostJobs the value stays put while the remaining characters are still checked:
        // "99999" stops at 999 and is capped below, "9999x" is refused.
        if (jobs <= kMostJobs) jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    }
    if (jobs == 0) usageError("-j takes a whole number from 1 up");
    // Too large a count is no error: 300 prints the note and comes back as 256.
    if (jobs > kMostJobs) {
        printError("note: -j " + std::string(text) + " is more than " + std::to_string(kMostJobs) +
                   " scripts at a time; decoding " + std::to_string(kMostJobs));
        jobs = kMostJobs;
    }
    return jobs;
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    // Each long option returns the letter of its short form, so one switch case serves both.
    static const option kLongOptions[] = {
        {"constants", required_argument, nullptr, 'c'},
        {"output", required_argument, nullptr, 'o'},
        {"jobs", required_argument, nullptr, 'j'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    opterr = 0;  // our own messages below
    int choice;
    // The leading ':' makes getopt_long return ':' for a missing value, apart from the '?' for an
    // unknown option. Options act in the order given: "-h -j x" prints the help, "-j x -h" is a
    // usage error, and a repeated option keeps its last value.
    while ((choice = getopt_long(argc, argv, ":c:o:j:hV", kLongOptions, nullptr)) != -1) {
        switch (choice) {
            case 'c':
                options.constantsPath = optarg;
                break;
            case 'o':
                options.outputDir = optarg;
                // An empty outputDir means standard output, so letting it through would silently
                // select the other mode.
                if (options.outputDir.empty()) usageError("-o needs a folder");
                break;
            case 'j':
                options.jobs = parseJobs(optarg);
                break;
            case 'h':
                std::fputs(kHelp, stdout);
                std::exit(0);
            case 'V':
                std::printf("korvel-decode (%s)\n", std::string(kProgramVersion).c_str());
                std::exit(0);
            case ':':
                usageError(std::string("option '") + argv[optind - 1] + "' needs a value");
            default:
                // A short option may sit inside a group ("-xy"), where argv[optind - 1] is not
                // the argument holding it; getopt names it in optopt.
                usageError("unknown option '" +
                           (optopt != 0 ? std::string{'-', static_cast<char>(optopt)}
                                        : std::string(argv[optind - 1])) +
                           "'");
        }
    }
    // Unless POSIXLY_CORRECT is set, GNU getopt_long has by now moved the operands behind the
    // options, so "a.ibi -o out" also leaves a.ibi here. A lone "-" counts as an operand.
    options.paths.assign(argv + optind, argv + argc);
    if (options.paths.empty()) usageError("no script given");
    if (options.outputDir.empty()) {
        if (options.paths.size() > 1) usageError("several scripts need -o OUTDIR");
        // parseJobs cannot return 0, so any other value shows that -j was given.
        if (options.jobs != 0) usageError("-j goes with -o OUTDIR");
    } else {
        // Only the exact text "-" is refused; a file of that name can be given as "./-".
        for (const std::string& path : options.paths)
            if (path == "-") usageError("standard input cannot be decoded into a folder");
    }
    return options;
}

}  // namespace korvel::cli
