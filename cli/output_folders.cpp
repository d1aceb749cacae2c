#include "cli/output_folders.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/errors.h"
#include "base/file_io.h"

namespace korvel::cli {
namespace fs = std::filesystem;
namespace {

std::string realPathOf(int folderFd) {
    char real[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(folderFd);
    const ssize_t length = ::readlink(self.c_str(), real, sizeof real - 1);
    return length > 0 ? std::string(real, static_cast<std::size_t>(length)) : std::string();
}

bool isInside(const std::string& folder, const std::string& root) {
    if (folder == root || root == "/") return !folder.empty();
    return folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
           folder[root.size()] == '/';
}

// Opens, and makes where it is missing, each folder on the way from the output folder to
// folder, one step at a time, so that every step is checked to stay inside. Returns the
// message of what failed, empty when the folder is there.
std::string makeFolder(const fs::path& relative, const fs::path& outputDir,
                       const std::string& realOutputDir) {
    FileDescriptor current(::open(realOutputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isOpen()) return fileErrorMessage(errno, realOutputDir);
    fs::path shown = outputDir;
    for (const fs::path& step : relative) {
        if (step.empty() || step == ".") continue;
        shown /= step;
        const char* name = step.c_str();
        FileDescriptor next(::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!next.isOpen() && errno == ENOENT) {
            if (::mkdirat(current.get(), name, 0777) != 0 && errno != EEXIST)
                return fileErrorMessage(errno, shown.string());
            next = FileDescriptor(::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (!next.isOpen()) return fileErrorMessage(errno, shown.string());
        if (!isInside(realPathOf(next.get()), realOutputDir))
            return std::string(kOutsideOutputFolder);
        current = std::move(next);
    }
    return {};
}

}  // namespace

std::string outputFolderOf(const BatchJob& job) {
    return fs::path(job.output).parent_path().string();
}

std::map<std::string, std::string> makeOutputFolders(const std::vector<BatchJob>& jobs,
                                                     const std::string& outputDir,
                                                     const std::string& realOutputDir) {
    std::map<std::string, fs::path> folders;  // as the jobs name them, and below outputDir
    for (const BatchJob& job : jobs)
        folders.emplace(outputFolderOf(job), fs::path(job.relative).parent_path());
    std::map<std::string, std::string> failed;
    for (const auto& [folder, relative] : folders) {
        std::string error = makeFolder(relative, outputDir, realOutputDir);
        if (!error.empty()) failed.emplace(folder, std::move(error));
    }
    return failed;
}

}  // namespace korvel::cli
