#include "cli/atomic_file_sink.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "base/errors.h"

namespace korvel::cli {
namespace {

// The file a path names once symbolic links are followed; the path itself when it names
// nothing yet.
std::string resolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        ::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

AtomicFileSink::AtomicFileSink(const std::string& target) : target_(resolveTarget(target)) {
    // The mode 0666 lets the umask decide the permissions, as for any new file; an existing
    // target keeps its own.
    for (;;) {
        temporary_ = target_ + ".korvel-" + std::to_string(::getpid()) + "-" +
                     std::to_string(temporaryCounter++);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        if (errno != EEXIST) throwFileError(errno, target_);
    }
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) ::fchmod(fd_, existing.st_mode & 07777);
}

AtomicFileSink::~AtomicFileSink() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFileSink::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwFileError(errno, target_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void AtomicFileSink::commit() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throwFileError(errno, target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throwFileError(errno, target_);
    temporary_.clear();
}

}  // namespace korvel::cli
