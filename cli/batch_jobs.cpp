#include "cli/batch_jobs.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/script_path.h"

namespace korvel::cli {
namespace fs = std::filesystem;
namespace {

// More links than this at the end of a path is a loop, as the system counts.
constexpr int kMostLinks = 40;

// What the search of one PATH found: a script, or a folder that could not be searched. Sorted
// by key, a folder's error takes the place its scripts would have had.
struct Found {
    std::string key;  // the script's path, or the folder's
    std::optional<BatchJob> job;
    std::string error;
};

BatchJob makeJob(const fs::path& outputDir, const fs::path& script, fs::path relative) {
    relative.replace_extension(".txt");
    return {script.string(), (outputDir / relative).string(), relative.string()};
}

std::string searchError(const fs::path& folder, const std::error_code& error) {
    return folder.string() + ": " + fileErrorMessage(error.value(), folder.string());
}

// Walks the tree below folder with a list of folders still to read rather than recursion, so
// that no depth of nesting can exhaust the stack, and reports each folder it cannot read.
void searchFolder(const fs::path& top, const fs::path& outputDir, std::vector<Found>& found) {
    std::vector<fs::path> pending{top};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::path& path = it->path();
            std::error_code typeError;
            if (it->is_directory(typeError) && !it->is_symlink(typeError)) {
                pending.push_back(path);
            } else if (it->is_regular_file(typeError) && isCompiledScriptPath(path.string())) {
                found.push_back(
                    {path.string(), makeJob(outputDir, path, path.lexically_relative(top)), {}});
            }
        }
        if (error) found.push_back({folder.string(), std::nullopt, searchError(folder, error)});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.key < b.key; });
}

// Adds what the search of one PATH found to the plan, each script once in all the plan.
void addFound(std::vector<Found>& found, std::set<std::pair<std::string, std::string>>& taken,
              BatchPlan& plan) {
    for (Found& item : found) {
        if (!item.job) {
            plan.notes.push_back({plan.jobs.size(), std::move(item.error), true});
        } else if (taken.emplace(item.job->script, item.job->output).second) {
            plan.jobs.push_back(std::move(*item.job));
        }
    }
}

// The one spelling of the file path names, whether or not it exists yet: every link on the
// way followed (also one that leads to a folder not made yet), dot segments resolved. Two
// outputs with one spelling are one file once written.
std::string canonicalPath(const std::string& path) {
    std::vector<std::string> todo;
    const auto pushFront = [&todo](const fs::path& part) {
        std::vector<std::string> steps;
        for (const fs::path& step : part.relative_path()) steps.push_back(step.string());
        todo.insert(todo.end(), steps.rbegin(), steps.rend());
    };
    fs::path resolved = "/";
    if (fs::path(path).is_relative()) {
        char here[PATH_MAX];
        // Without a working folder (deleted under us) the path stays relative, spelled as given.
        if (::getcwd(here, sizeof here) == nullptr) return fs::path(path).lexically_normal().string();
        resolved = here;
    }
    pushFront(path);
    for (int links = 0; !todo.empty();) {
        const std::string step = std::move(todo.back());
        todo.pop_back();
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path next = resolved / step;
        struct stat info {};
        char target[PATH_MAX];
        if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || ++links > kMostLinks) {
            resolved = next;
            continue;
        }
        const ssize_t length = ::readlink(next.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            resolved = next;
            continue;
        }
        const fs::path link(std::string(target, static_cast<std::size_t>(length)));
        if (link.is_absolute()) resolved = "/";
        pushFront(link);
    }
    return resolved.string();
}

// A file's identity: the device and inode that stat reports, links followed.
using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> fileId(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

}  // namespace

BatchPlan planBatch(const std::vector<std::string>& paths, const std::string& outputDir) {
    BatchPlan plan;
    std::set<std::pair<std::string, std::string>> taken;  // script and output of every job
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        std::vector<Found> found;
        if (error) {
            found.push_back(
                {path, std::nullopt, path + ": " + fileErrorMessage(error.value(), path)});
        } else if (fs::is_directory(status)) {
            searchFolder(path, outputDir, found);
            if (found.empty()) {
                plan.notes.push_back(
                    {plan.jobs.size(),
                     "warning: " + path + ": no compiled scripts in it (no file name ends in ibi)",
                     false});
            }
        } else {
            found.push_back({path, makeJob(outputDir, path, fs::path(path).filename()), {}});
        }
        addFound(found, taken, plan);
    }
    return plan;
}

std::vector<std::string> findOverwrites(const std::vector<BatchJob>& jobs) {
    // An output is the same file as an input when both name one inode, whatever links, bind
    // mounts and dot segments lie on the way; an output that does not exist yet is none of them.
    std::set<FileId> inputs;
    for (const BatchJob& job : jobs)
        if (const auto id = fileId(job.script)) inputs.insert(*id);
    // Two outputs are one file when they have one inode, or, not made yet, one real path.
    std::map<std::string, const BatchJob*> byPath;
    std::map<FileId, const BatchJob*> byId;
    std::vector<std::string> problems;
    const auto clash = [&problems](const BatchJob& job, const BatchJob& previous) {
        problems.push_back(job.output + ": would be written for both " + previous.script +
                           " and " + job.script);
    };
    for (const BatchJob& job : jobs) {
        const auto id = fileId(job.output);
        if (id && inputs.count(*id) != 0) {
            problems.push_back(job.output + ": would overwrite the script " + job.script);
            continue;
        }
        if (const auto [previous, added] = byPath.emplace(canonicalPath(job.output), &job); !added) {
            clash(job, *previous->second);
            continue;
        }
        if (!id) continue;
        if (const auto [previous, added] = byId.emplace(*id, &job); !added) clash(job, *previous->second);
    }
    return problems;
}

}  // namespace korvel::cli
