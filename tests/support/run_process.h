#pragma once

#include <string>
#include <vector>

namespace korvel::testing {

struct ProcessResult {
    int exitCode = -1;  // the exit status, or 128 + the signal that ended the process
    std::string out;    // standard output, byte for byte
    std::string err;    // standard error
};

// Runs program with args (not through a shell), feeding it input on standard input, and waits
// for it to end.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = {});

}  // namespace korvel::testing
