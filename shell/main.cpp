// korvel: the desktop program. Decodes the compiled script named on the command line, or loads
// the text file named there, into its editor. --help and --version answer without a window.

#include <csignal>
#include <string>

#include "base/interruption.h"
#include "shell/command_line.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    using namespace korvel::shell;

    // SIGINT, SIGTERM and SIGHUP during a save remove its temporary file before the program
    // ends. First of all, while this is the only thread: the signals are blocked here, and so
    // in every thread Qt starts later, and one thread of its own waits for them. A signal the
    // program was started with ignored stays ignored.
    korvel::endCleanlyOnSignals();

    // Read before anything of Qt exists, so that --help and --version need no display. The
    // file is the first argument that is not an option, whatever it looks like: Qt never sees
    // it, nor anything after it (runProgram gives Qt the program's name alone). The path stays
    // bytes, as a file name need not be valid UTF-8.
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::kRun) return answerWithoutWindow(line);

    // A save that hits the file-size limit, or writes into a pipe nobody reads any more, must
    // fail with "Stream write error" rather than end the program with its unsaved text.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    return runProgram(argc, argv, line.startup);
}
