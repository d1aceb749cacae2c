#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/batch_jobs.h"

namespace korvel::cli {

// Makes the folders the outputs of jobs go into, each once, below outputDir, whose real path
// (free of links) is realOutputDir. A link inside the output folder may lead to another folder
// inside it, but no folder is made, or used, outside it. Returns the folders that could not be
// made or used, as the jobs name them, with the message of the cause.
std::map<std::string, std::string> makeOutputFolders(const std::vector<BatchJob>& jobs,
                                                     const std::string& outputDir,
                                                     const std::string& realOutputDir);

// The path of the folder the output of job goes into.
std::string outputFolderOf(const BatchJob& job);

}  // namespace korvel::cli
