#pragma once

// What the benchmarks of the desktop program share: their command line and the wait for the
// window to catch up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/script_generator.h"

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

// CLOCK_MONOTONIC in nanoseconds: one clock for the whole system, so a parent's reading and its
// child's can be subtracted.
std::int64_t nowNs();

// Writes bytes to path; throws std::runtime_error when that fails.
void writeFile(const std::string& path, std::string_view bytes);

// A realistic script of size bytes from seed, using constants.
std::string realisticScript(std::uint64_t size, std::uint64_t seed,
                            const std::vector<NamedConstant>& constants);

}  // namespace korvel::bench
