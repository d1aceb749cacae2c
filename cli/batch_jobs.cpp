#include "cli/batch_jobs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

#include "base/errors.h"
#include "base/script_path.h"

namespace korvel::cli {
namespace fs = std::filesystem;
namespace {

std::string outputFor(const fs::path& outputDir, const fs::path& relative) {
    fs::path output = outputDir / relative;
    output.replace_extension(".txt");
    return output.string();
}

// A file's identity: the device and inode that stat reports, links followed.
using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> fileId(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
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
    std::sort(plan.jobs.begin(), plan.jobs.end(), [](const BatchJob& a, const BatchJob& b) {
        return std::tie(a.script, a.output) < std::tie(b.script, b.output);
    });
    // A script named twice, or found twice, is decoded once.
    const auto same = [](const BatchJob& a, const BatchJob& b) {
        return a.script == b.script && a.output == b.output;
    };
    plan.jobs.erase(std::unique(plan.jobs.begin(), plan.jobs.end(), same), plan.jobs.end());
    return plan;
}

std::vector<std::string> findOverwrites(const std::vector<BatchJob>& jobs) {
    // An output is the same file as an input when both name one inode, whatever links and
    // dot segments lie on the way; an output that does not exist yet is none of the inputs.
    std::set<FileId> inputs;
    for (const BatchJob& job : jobs)
        if (const auto id = fileId(job.script)) inputs.insert(*id);
    // Outputs all lie below the output folder, so two of them are one file when their paths
    // are equal once normalised.
    const fs::path here = fs::current_path();
    std::map<std::string, const BatchJob*> outputs;
    std::vector<std::string> problems;
    for (const BatchJob& job : jobs) {
        const auto id = fileId(job.output);
        if (id && inputs.count(*id) != 0) {
            problems.push_back(job.output + ": would overwrite the script " + job.script);
            continue;
        }
        const std::string output = (here / job.output).lexically_normal().string();
        const auto [previous, added] = outputs.emplace(output, &job);
        if (!added) {
            problems.push_back(job.output + ": would be written for both " +
                               previous->second->script + " and " + job.script);
        }
    }
    return problems;
}

}  // namespace korvel::cli
