#include "base/atomic_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/errors.h"
#include "base/temporary_files.h"

namespace korvel {
namespace {

// More links than this on the way to a file is a loop, as the system itself counts.
constexpr int kMostLinks = 40;

std::atomic<unsigned> temporaryCounter{0};

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links that path leads through at its end, so that the file written is
// the one the link names. Links to folders on the way are left to the system. A path that
// names nothing (yet) is where the file will be made.
int followLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = std::move(current);
            return 0;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0) return errno;
        if (length == 0 || static_cast<std::size_t>(length) >= sizeof target) return ENAMETOOLONG;
        const std::string link(target, static_cast<std::size_t>(length));
        current = link.front() == '/' ? link : folderOf(current) + "/" + link;
    }
    return ELOOP;
}

// The folder an open descriptor stands for, links and dot segments resolved.
std::string realFolder(int folderFd, const std::string& spelled) {
    char real[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(folderFd);
    const ssize_t length = ::readlink(self.c_str(), real, sizeof real - 1);
    if (length > 0) return std::string(real, static_cast<std::size_t>(length));
    return ::realpath(spelled.c_str(), real) != nullptr ? std::string(real) : std::string();
}

bool isInside(const std::string& folder, const std::string& root) {
    if (folder == root || root == "/") return !folder.empty();
    return folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
           folder[root.size()] == '/';
}

std::string backupTemplate() {
    const char* folder = ::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
           "/korvel-previous-XXXXXX";
}

}  // namespace

AtomicReplace::AtomicReplace(const std::string& target, const Options& options) {
    if (const int error = followLinks(target, resolved_)) throwFileError(error, target);
    name_ = nameOf(resolved_);
    if (name_.empty() || name_ == "." || name_ == "..") throwFileError(EISDIR, resolved_);
    const std::string folder = folderOf(resolved_);
    folder_ = FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder we may write into but not list is still a place for the file; it only cannot
    // be synced.
    if (!folder_.isOpen() && errno == EACCES)
        folder_ = FileDescriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.isOpen()) throwFileError(errno, resolved_);
    if (!options.confinedTo.empty() &&
        !isInside(realFolder(folder_.get(), folder), options.confinedTo)) {
        throw Error(std::string(kOutsideOutputFolder));
    }

    struct stat info {};
    if (::fstatat(folder_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link still here was made after we followed it, or is one too many.
        if (!S_ISREG(info.st_mode)) throw Error(std::string(kNotRegularFile));
        if (::faccessat(folder_.get(), name_.c_str(), W_OK, AT_EACCESS) != 0)
            throwFileError(errno, resolved_);
        existing_ = info;
    } else if (errno != ENOENT) {
        throwFileError(errno, resolved_);
    }
    createTemporary();
}

AtomicReplace::~AtomicReplace() {
    if (committed_) return;
    if (truncated_) restoreInPlace();
    removeTemporary();
}

void AtomicReplace::createTemporary() {
    for (;;) {
        temporaryName_ = ".korvel-" + std::to_string(::getpid()) + "-" +
                         std::to_string(temporaryCounter++);
        temporary_ = std::make_unique<TemporaryFile>(folder_.get(), temporaryName_);
        // Open for reading too, so that the text can be copied in place should the rename
        // be refused.
        file_ = FileDescriptor(::openat(folder_.get(), temporaryName_.c_str(),
                                        O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        const int error = file_.isOpen() ? 0 : errno;
        temporary_->created(error == 0);
        if (error == 0) break;
        temporary_.reset();
        temporaryName_.clear();
        if (error == EEXIST) continue;
        if (existing_ && (error == EACCES || error == EPERM)) {
            startInPlace();
            return;
        }
        throwFileError(error, resolved_);
    }
    if (existing_) {
        // The owner first: changing it may clear the set-id bits of the mode. Best effort: a
        // file system without owners or modes still takes the text.
        (void)::fchown(file_.get(), existing_->st_uid, existing_->st_gid);
        (void)::fchmod(file_.get(), existing_->st_mode & 07777);
    }
}

void AtomicReplace::startInPlace() {
    FileDescriptor target(::openat(folder_.get(), name_.c_str(),
                                   O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!target.isOpen()) throwFileError(errno, resolved_);
    struct stat info {};
    if (::fstat(target.get(), &info) != 0) throwFileError(errno, resolved_);
    if (!S_ISREG(info.st_mode)) throw Error(std::string(kNotRegularFile));

    std::string backupPath = backupTemplate();
    FileDescriptor backup(::mkostemp(backupPath.data(), O_CLOEXEC));
    if (!backup.isOpen()) throwFileError(errno, backupPath);
    int error = copyAll(target.get(), backup.get());
    if (error == 0 && ::fdatasync(backup.get()) != 0) error = errno;
    if (error == 0 && ::ftruncate(target.get(), 0) != 0) error = errno;
    if (error != 0) {
        ::unlink(backupPath.c_str());
        throwFileError(error, resolved_);
    }
    ::lseek(target.get(), 0, SEEK_SET);
    backup_ = std::move(backup);
    backupPath_ = std::move(backupPath);
    target_ = std::move(target);
    truncated_ = true;
}

void AtomicReplace::write(std::string_view bytes) {
    if (failure_ != 0) fail(failure_);
    const int fd = truncated_ ? target_.get() : file_.get();
    if (const int error = writeAll(fd, bytes)) fail(error);
}

void AtomicReplace::commit() {
    if (failure_ != 0) fail(failure_);
    if (!truncated_) {
        if (::fdatasync(file_.get()) != 0) fail(errno);
        temporary_->renaming();
        const bool renamed =
            ::renameat(folder_.get(), temporaryName_.c_str(), folder_.get(), name_.c_str()) == 0;
        const int error = renamed ? 0 : errno;
        temporary_->renamed(renamed);
        if (renamed) {
            temporary_.reset();
            temporaryName_.clear();
            // The new name itself is on disk only once the folder is; not every folder can be
            // synced (one opened only as a path), and the content is safe either way.
            (void)::fsync(folder_.get());
            committed_ = true;
            file_.close();  // the content was synced; nothing is left for close to report
            return;
        }
        // A bind-mounted file or a rename across file systems: copy the text in place.
        if (!existing_ || (error != EXDEV && error != EBUSY && error != EACCES && error != EPERM))
            fail(error);
        startInPlace();
        ::lseek(file_.get(), 0, SEEK_SET);
        if (const int copyError = copyAll(file_.get(), target_.get())) fail(copyError);
        removeTemporary();
    }
    finishInPlace();
}

void AtomicReplace::finishInPlace() {
    if (::fdatasync(target_.get()) != 0) fail(errno);
    if (const int error = target_.close()) fail(error);
    committed_ = true;
    truncated_ = false;
    backup_.close();
    ::unlink(backupPath_.c_str());
    backupPath_.clear();
}

void AtomicReplace::restoreInPlace() {
    truncated_ = false;
    if (!target_.isOpen())
        target_ = FileDescriptor(::openat(folder_.get(), name_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    const bool restored = target_.isOpen() && ::ftruncate(target_.get(), 0) == 0 &&
                          ::lseek(target_.get(), 0, SEEK_SET) == 0 &&
                          ::lseek(backup_.get(), 0, SEEK_SET) == 0 &&
                          copyAll(backup_.get(), target_.get()) == 0 &&
                          ::fdatasync(target_.get()) == 0;
    target_.close();
    backup_.close();
    if (!restored) return;  // the backup stays, and backupPath() names it
    ::unlink(backupPath_.c_str());
    backupPath_.clear();
}

void AtomicReplace::removeTemporary() {
    if (!temporary_) return;
    file_.close();
    ::unlinkat(folder_.get(), temporaryName_.c_str(), 0);
    temporary_->created(false);
    temporary_.reset();
    temporaryName_.clear();
}

void AtomicReplace::fail(int error) {
    failure_ = error;
    // The old content goes back before anyone hears of the failure, so that the message can
    // tell whether it had to be left in a backup.
    if (truncated_) restoreInPlace();
    removeTemporary();
    throwFileError(error, resolved_);
}

}  // namespace korvel
