#pragma once

// What the benchmarks of the desktop program share: their command line and the wait for the
// window to catch up.

#include <cstddef>
#include <string>

namespace korvel::bench {

struct DesktopBenchOptions {
    std::size_t lines = 0;     // the size of the decoded script
    std::string work = "/tmp";  // where the script is written, as an absolute path
    int repeats = 3;
};

// Reads --lines N, --work FOLDER and --repeats N; defaultLines where --lines is not given.
DesktopBenchOptions parseDesktopBenchOptions(int argc, char** argv, std::size_t defaultLines);

// Lets the window lay out and paint whatever changed, as the event loop would next.
void settle();

}  // namespace korvel::bench
