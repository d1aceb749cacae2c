/*
 * Turns the program's arguments into a CommandLine and, for one that opens no window, prints the
 * answer and picks the exit status. parseCommandLine reads from left to right and writes nothing
 * itself: a mistake comes back as an action with its message. answerWithoutWindow then acts on
 * that result.
 */
#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "base/errors.h"
#include "base/program_name.h"

namespace korvel::shell {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kConstantsOption = "--constants";

constexpr const char* kUsage =
    "Usage: korvel [--constants FILE] [--] [PATH]\n"
    "Try 'korvel --help' for more.\n";

constexpr const char* kHelp =
    "Usage: korvel [--constants FILE] [--] [PATH]\n"
    "\n"
    "Opens PATH in Korvel's editor: a compiled script (a name ending in 'ibi', in any\n"
    "case) is decoded into its source text, any other file is loaded as text. Without\n"
    "PATH the editor starts empty.\n"
    "\n"
    "Options, which go before PATH (whatever follows PATH is ignored):\n"
    "  --constants FILE  take constant names from FILE\n"
    "  --                end the options: the next argument is PATH, even if it\n"
    "                    begins with '-'\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Constant names come from the table named with --constants; without it, from\n"
    "$XDG_CONFIG_HOME/korvel/constants.ini (~/.config/korvel/constants.ini) when that\n"
    "file exists, else from constants.ini beside the program. A table that cannot be\n"
    "loaded is reported, and floats are then shown as numbers. File > Constants\n"
    "Table... loads another table for the rest of the run.\n";

CommandLine wrong(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::kWrong;
    line.problem = std::move(problem);
    return line;
}

// Writes text to stream; false when it did not all get there.
bool writeAll(std::FILE* stream, std::string_view text) {
    // Buffered output may fail only when it is flushed, for example on a full disk, so a full
    // count from fwrite is not enough.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        // This settles the answer even after a --constants, and the arguments behind it are not
        // checked: '--help --constants' shows the help, not the missing FILE.
        if (argument == "--help") {
            line.action = CommandLine::Action::kHelp;
            return line;
        }
        if (argument == "--version") {
            line.action = CommandLine::Action::kVersion;
            return line;
        }
        if (argument == kConstantsOption) {
            // The next argument is taken as FILE whatever it looks like, so '--constants --help'
            // names a file called '--help'. When the option is repeated, the last FILE wins.
            if (++at == argc) return wrong("option '--constants' needs a FILE");
            line.startup.constantsPath = std::string(argv[at]);
            continue;
        }
        if (argument.starts_with(std::string(kConstantsOption) + "=")) {
            line.startup.constantsPath = std::string(argument.substr(kConstantsOption.size() + 1));
            continue;
        }
        // In 'korvel -- --help', at moves from 1 to 2 and '--help' becomes the path. With '--'
        // last, at reaches argc and the path stays unset, as when no PATH is given.
        if (argument == "--") ++at;
        // The file, whatever it looks like; what follows it is ignored.
        if (at < argc) line.startup.path = std::string(argv[at]);
        break;
    }
    return line;
}

int answerWithoutWindow(const CommandLine& line) {
    std::string_view text;
    std::string version;
    switch (line.action) {
        case CommandLine::Action::kHelp:
            text = kHelp;
            break;
        case CommandLine::Action::kVersion:
            // text only views the characters, so version is declared outside the switch to keep
            // them alive until the write below.
            version = "korvel (" + std::string(kProgramVersion) + ")\n";
            text = version;
            break;
        case CommandLine::Action::kWrong:
            writeAll(stderr, "korvel: " + line.problem + "\n" + kUsage);
            return kExitUsage;
        case CommandLine::Action::kRun:
            return 0;
    }
    if (writeAll(stdout, text)) return 0;
    // Saved at once, since building the message and writing to standard error may change errno.
    const int cause = errno;
    writeAll(stderr, "korvel: standard output: " + fileErrorMessage(cause, {}) + "\n");
    return kExitFailed;
}

}  // namespace korvel::shell
