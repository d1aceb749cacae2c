#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvel::cli {

// One script of a batch and the file its source text goes to.
struct BatchJob {
    std::string script;    // as found: the PATH given, joined with its path below it
    std::string output;    // OUTDIR/<path below PATH>/<name>.txt
    std::string relative;  // the output's path below OUTDIR
};

// A line about the PATHs themselves, in its place among the jobs: before job beforeJob (the
// number of jobs: after the last).
struct PlanNote {
    std::size_t beforeJob;
    std::string message;
    bool isError;  // a PATH or folder that could not be searched; else a PATH with no scripts
};

struct BatchPlan {
    std::vector<BatchJob> jobs;
    std::vector<PlanNote> notes;  // ordered by beforeJob
};

// Finds the scripts of every PATH: a file is taken as it is, a folder is searched recursively
// for files that pass the compiled-script test (links to folders are not followed). Jobs come
// in the order of the inputs: the PATHs as given, the scripts found in a folder sorted by
// path; a script found twice is decoded once, in its first place. Every folder that cannot be
// searched is an error note, in the place its scripts would have had; a folder PATH searched
// whole without finding a compiled script gets a warning note.
BatchPlan planBatch(const std::vector<std::string>& paths, const std::string& outputDir);

// Reasons the plan must not run: an output that is one of the inputs, or one file that would be
// written for two scripts, also where links make two output paths one file. Empty when it may
// run.
std::vector<std::string> findOverwrites(const std::vector<BatchJob>& jobs);

}  // namespace korvel::cli
