// korvel: the desktop program. Decodes the compiled script named on the command line, or loads
// the text file named there, into its editor.

#include <csignal>
#include <string>

#include "base/interruption.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    using namespace korvel::shell;

    // SIGINT, SIGTERM and SIGHUP during a save remove its temporary file before the program
    // ends. First of all, while this is the only thread: the signals are blocked here, and so
    // in every thread Qt starts later, and one thread of its own waits for them. A signal the
    // program was started with ignored stays ignored.
    korvel::endCleanlyOnSignals();

    // The first argument is the file, whatever it looks like: Qt never sees it, nor anything
    // after it (runProgram gives Qt the program's name alone). The path stays bytes, as a file
    // name need not be valid UTF-8.
    Startup startup;
    if (argc > 1) startup.path = std::string(argv[1]);

    // A save that hits the file-size limit, or writes into a pipe nobody reads any more, must
    // fail with "Stream write error" rather than end the program with its unsaved text.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    return runProgram(argc, argv, startup);
}
