#include "cli/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/program_name.h"
#include "cli/standard_error.h"

namespace korvel::cli {
namespace {

// The long options without a short form.
constexpr int kOffsets = 256;
constexpr int kFailOnUnknown = 257;

constexpr const char* kUsage =
    "Usage: korvel-decode [--constants FILE] [--offsets] [--fail-on-unknown] SCRIPT\n"
    "       korvel-decode [--constants FILE] [--offsets] [--fail-on-unknown]\n"
    "                     [--quiet] [-j N] -o OUTDIR PATH...\n"
    "Try 'korvel-decode --help' for more.\n";

constexpr const char* kHelp =
    "Usage: korvel-decode [--constants FILE] [--offsets] [--fail-on-unknown] SCRIPT\n"
    "       korvel-decode [--constants FILE] [--offsets] [--fail-on-unknown]\n"
    "                     [--quiet] [-j N] -o OUTDIR PATH...\n"
    "\n"
    "Decodes compiled scripts (.ibi) back into their source text.\n"
    "\n"
    "With one SCRIPT, writes its source text to standard output, every line ending in\n"
    "CR LF: the bytes the desktop program saves for it. SCRIPT '-' reads standard input.\n"
    "The error of a script cut short says where: \"Read beyond end of file (block at\n"
    "byte 0x1F4, file ends at byte 0x203)\". A folder needs -o OUTDIR.\n"
    "\n"
    "With -o, decodes every PATH into OUTDIR: a PATH that is a folder is searched\n"
    "recursively for files whose names end in 'ibi' (in any case), and each script goes\n"
    "to OUTDIR/<its path below PATH>/<name>.txt, folders made as needed. Scripts are\n"
    "decoded in parallel; a progress bar is shown when standard error is a terminal, and\n"
    "a summary at the end. A script that fails keeps the lines decoded before the error\n"
    "in its file, is named on standard error, and the run goes on; so is each script\n"
    "with unknown statement codes, with their number. Error and warning lines come in\n"
    "the order of the inputs, whatever -j. A folder PATH without compiled scripts is a\n"
    "warning and exit status 1. Inputs are never overwritten, and every file is written\n"
    "whole or not at all.\n"
    "\n"
    "Options:\n"
    "  -c, --constants FILE  take constant names from FILE instead of the default table:\n"
    "                        $XDG_CONFIG_HOME/korvel/constants.ini (~/.config/korvel/...)\n"
    "                        when it exists, else constants.ini beside the program (a\n"
    "                        default table that does not load only gives a warning)\n"
    "  -o, --output OUTDIR   decode every PATH into the folder OUTDIR\n"
    "  -j, --jobs N          decode N scripts at a time (default: one per core, at most\n"
    "                        256)\n"
    "      --offsets         precede every line with the offset in the script of the\n"
    "                        block it comes from: 8 hexadecimal digits and a TAB; the\n"
    "                        comment lines at the top get 8 spaces and a TAB\n"
    "      --fail-on-unknown\n"
    "                        a script with unknown statement codes counts as failed\n"
    "                        (its text is still written): exit status 1, for builds\n"
    "  -q, --quiet           print only errors and warnings: no progress bar, no\n"
    "                        summary, no notes, and no lines naming scripts with unknown\n"
    "                        codes (unless --fail-on-unknown makes them errors)\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Only regular files are replaced, and nothing is written outside OUTDIR.\n"
    "\n"
    "Exit status: 0 every script decoded; 1 a script could not be decoded or its output\n"
    "not written (the error is on standard error), a script had unknown codes with\n"
    "--fail-on-unknown, or a PATH held no compiled scripts; 2 a wrong command line (also\n"
    "a folder named without -o), an unreadable constants FILE, outputs that would\n"
    "overwrite an input or each other, or standard output that is the script itself\n"
    "(nothing is written then); 129, 130, 143 ended by SIGHUP, SIGINT or SIGTERM (a\n"
    "batch removes its temporaries and prints its summary).\n"
    "\n"
    "Examples:\n"
    "  korvel-decode intro.ibi > intro.txt\n"
    "  korvel-decode --constants my-constants.ini intro.ibi\n"
    "  korvel-decode -o decoded scripts/          (scripts/a/b.ibi -> decoded/a/b.txt)\n"
    "  korvel-decode -j 4 -o decoded one.ibi two.IBI\n"
    "  korvel-decode --offsets intro.ibi\n"
    "  korvel-decode --quiet --fail-on-unknown -o decoded scripts/\n";

[[noreturn]] void usageError(const std::string& message) {
    if (!message.empty()) printError(message);
    std::fputs(kUsage, stderr);
    std::exit(kExitUsage);
}

// The number -j gives; more than the most is held to it, with a note of that in note.
unsigned parseJobs(std::string_view text, std::string& note) {
    // Counted no further than past the most, so that no number of digits can overflow.
    unsigned jobs = 0;
    if (text.empty()) usageError("-j takes a whole number from 1 up");
    for (const char c : text) {
        if (c < '0' || c > '9') usageError("-j takes a whole number from 1 up");
        if (jobs <= kMostJobs) jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    }
    if (jobs == 0) usageError("-j takes a whole number from 1 up");
    if (jobs > kMostJobs) {
        note = "note: -j " + std::string(text) + " is more than " + std::to_string(kMostJobs) +
               " scripts at a time; decoding " + std::to_string(kMostJobs);
        jobs = kMostJobs;
    }
    return jobs;
}

// A folder, or a link to one: something to search, not a script. Standard input is a script.
bool isFolder(const std::string& path) {
    std::error_code ignored;
    return path != "-" && std::filesystem::is_directory(path, ignored);
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    static const option kLongOptions[] = {
        {"constants", required_argument, nullptr, 'c'},
        {"output", required_argument, nullptr, 'o'},
        {"jobs", required_argument, nullptr, 'j'},
        {"offsets", no_argument, nullptr, kOffsets},
        {"fail-on-unknown", no_argument, nullptr, kFailOnUnknown},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    std::string jobsNote;
    opterr = 0;  // our own messages below
    int choice;
    while ((choice = getopt_long(argc, argv, ":c:o:j:qhV", kLongOptions, nullptr)) != -1) {
        switch (choice) {
            case 'c':
                options.constantsPath = optarg;
                break;
            case 'o':
                options.outputDir = optarg;
                if (options.outputDir.empty()) usageError("-o needs a folder");
                break;
            case 'j':
                options.jobs = parseJobs(optarg, jobsNote);
                break;
            case kOffsets:
                options.offsets = true;
                break;
            case kFailOnUnknown:
                options.failOnUnknown = true;
                break;
            case 'q':
                options.quiet = true;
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
    options.paths.assign(argv + optind, argv + argc);
    if (options.paths.empty()) usageError("no script given");
    if (options.outputDir.empty()) {
        if (options.paths.size() > 1) usageError("several scripts need -o OUTDIR");
        if (options.jobs != 0) usageError("-j goes with -o OUTDIR");
        if (isFolder(options.paths.front()))
            usageError(options.paths.front() +
                       ": is a folder; to decode the scripts in it, use -o OUTDIR");
    } else {
        for (const std::string& path : options.paths)
            if (path == "-") usageError("standard input cannot be decoded into a folder");
    }
    // Only now is it known whether notes are wanted.
    if (!jobsNote.empty() && !options.quiet) printError(jobsNote);
    return options;
}

}  // namespace korvel::cli
