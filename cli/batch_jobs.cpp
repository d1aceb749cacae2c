#include "cli/batch_jobs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "decoder/errors.h"
#include "decoder/script_path.h"

namespace korvel::cli {
namespace fs = std::filesystem;
namespace {

std::string outputFor(const fs::path& outputDir, const fs::path& relative) {
    fs::path output = outputDir / relative;
    output.replace_extension(".txt");
    return output.string();
}

// The path compared for overwrites: absolute, with links and dot segments resolved as far as
// the path exists.
std::string comparable(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
    return error ? path : resolved.string();
}

void addFolder(const fs::path& folder, const fs::path& outputDir, BatchPlan& plan) {
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& found = it->path();
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || !isCompiledScriptPath(found.string())) continue;
        plan.jobs.push_back({found.string(), outputFor(outputDir, found.lexically_relative(folder))});
    }
    if (error) plan.errors.push_back(folder.string() + ": " + fileErrorMessage(error.value(), folder.string()));
}

}  // namespace

BatchPlan planBatch(const std::vector<std::string>& paths, const std::string& outputDir) {
    BatchPlan plan;
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error) {
            plan.errors.push_back(path + ": " + fileErrorMessage(error.value(), path));
        } else if (fs::is_directory(status)) {
            addFolder(path, outputDir, plan);
        } else {
            plan.jobs.push_back({path, outputFor(outputDir, fs::path(path).filename())});
        }
    }
    std::sort(plan.jobs.begin(), plan.jobs.end(),
              [](const BatchJob& a, const BatchJob& b) { return a.script < b.script; });
    return plan;
}

std::vector<std::string> findOverwrites(const std::vector<BatchJob>& jobs) {
    std::vector<std::string> problems;
    std::set<std::string> inputs;
    for (const BatchJob& job : jobs) inputs.insert(comparable(job.script));
    std::map<std::string, const BatchJob*> outputs;
    for (const BatchJob& job : jobs) {
        const std::string output = comparable(job.output);
        if (inputs.count(output) != 0) {
            problems.push_back(job.output + ": would overwrite the script " + job.script);
            continue;
        }
        const auto [previous, added] = outputs.emplace(output, &job);
        if (!added) {
            problems.push_back(job.output + ": would be written for both " +
                               previous->second->script + " and " + job.script);
        }
    }
    return problems;
}

}  // namespace korvel::cli
