#pragma once

#include <string>

#include "shell/tform1.h"

namespace korvel::shell {

// What the command line of korvel asks for. Options come before the file, and only these:
//   --help, --version           answered on standard output, without a window;
//   --constants FILE (or --constants=FILE)   the constants table to load;
//   --                          ends the options: the next argument is the file, even one
//                               named "--help".
// The first argument that is none of these is the file to open, whatever it looks like (a file
// named "-reverse" is just a file), and every argument after the file is ignored.
struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kWrong };
    Action action = Action::kRun;
    // For kRun: the file and the table.
    Startup startup;
    // For kWrong: what is wrong, for standard error.
    std::string problem;
};

CommandLine parseCommandLine(int argc, char** argv);

// Answers a command line that opens no window: writes the help or the version to standard
// output, or what is wrong and the usage to standard error, and returns the exit status: 0, or 2
// for a wrong command line (1 when standard output cannot take the answer).
int answerWithoutWindow(const CommandLine& line);

}  // namespace korvel::shell
