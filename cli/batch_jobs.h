#pragma once

#include <string>
#include <vector>

namespace korvel::cli {

// One script of a batch and the file its source text goes to.
struct BatchJob {
    std::string script;    // as found: the PATH given, joined with its path below it
    std::string output;    // OUTDIR/<path below PATH>/<name>.txt
    std::string relative;  // the output's path below OUTDIR
};

struct BatchPlan {
    std::vector<BatchJob> jobs;
    std::vector<std::string> errors;  // PATHs and folders that could not be searched, and why
};

// Finds the scripts of every PATH: a file is taken as it is, a folder is searched recursively
// for files that pass the compiled-script test (links to folders are not followed). Every folder
// that cannot be searched is an error of the plan. Jobs come out sorted by script path.
BatchPlan planBatch(const std::vector<std::string>& paths, const std::string& outputDir);

// Reasons the plan must not run: an output that is one of the inputs, or one file that would be
// written for two scripts, also where links make two output paths one file. Empty when it may
// run.
std::vector<std::string> findOverwrites(const std::vector<BatchJob>& jobs);

}  // namespace korvel::cli
