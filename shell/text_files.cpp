#include "shell/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "base/errors.h"

namespace korvel::shell {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::size_t kChunkSize = 256 * 1024;
// More links than this on the way to a file is a loop.
constexpr int kMostLinks = 40;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes the file now; false when the system reports that it could not finish the writes.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Makes every line break CR LF, across the pieces of one file: a CR at the end of one piece
// and an LF at the start of the next are still one line break.
class LineBreakNormalizer {
  public:
    void append(std::string_view in, std::string& out) {
        for (const char c : in) {
            const bool pairedLineFeed = afterCarriageReturn_ && c == kLineFeed;
            afterCarriageReturn_ = c == kCarriageReturn;
            if (pairedLineFeed) continue;
            if (c == kCarriageReturn || c == kLineFeed) {
                out.append("\r\n");
                continue;
            }
            out.push_back(c);
        }
    }

  private:
    bool afterCarriageReturn_ = false;  // the last byte was a CR, already written as CR LF
};

// The part of path up to and including its last "/"; empty for a bare name.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that path names once symbolic links are followed. A link to nothing gives the path
// the file would be created at. Throws "Cannot create file" for a loop of links.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) break;
        const std::string_view link(target, static_cast<std::size_t>(length));
        current = link.front() == '/' ? std::string(link) : folderOf(current).append(link);
    }
    throw Error(cannotCreateFileMessage(path));
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw Error(std::string(kStreamWriteError));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A new, empty file in folder, removed again unless it is renamed into place.
class TemporaryFile {
  public:
    // Throws "Cannot create file" for shownPath when the folder takes no new file.
    TemporaryFile(const std::string& folder, const std::string& shownPath) {
        static unsigned counter = 0;
        // The mode 0666 lets the umask decide, as for any new file; a replaced file's own
        // permissions are set on it later.
        for (;;) {
            path_ = folder + ".korvel-save-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter++);
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_ = fd;
                return;
            }
            if (errno != EEXIST) throw Error(cannotCreateFileMessage(shownPath));
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    int fd() const { return fd_; }
    // Makes sure every byte is on disk and closes the file; "Stream write error" when not.
    void finish() {
        const bool synced = ::fsync(fd_) == 0;
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 || !synced) throw Error(std::string(kStreamWriteError));
    }
    // Renames the file to target; false when that fails, and the file is removed.
    bool moveTo(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// Gives a new file the owner and permissions of the file it replaces; false when either could
// not be set. Best effort: a file system without owners or modes still takes the text. The
// owner goes first, as changing it may clear the set-id bits of the mode.
bool copyOwnerAndMode(int fd, const struct stat& from) {
    const bool owner = ::fchown(fd, from.st_uid, from.st_gid) == 0;
    const bool mode = ::fchmod(fd, from.st_mode & 07777) == 0;
    return owner && mode;
}

// Writes into a file that exists and is no regular file (a pipe, a terminal, a device): such a
// file cannot be replaced by another one, only written to.
void writeInPlace(const std::string& target, const std::string& shownPath, std::string_view text) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) throw Error(cannotCreateFileMessage(shownPath));
    writeAll(file.get(), text);
    if (!file.close()) throw Error(std::string(kStreamWriteError));
}

}  // namespace

std::string cannotOpenFileMessage(std::string_view path) {
    return std::string("Cannot open file ").append(path);
}

std::string cannotCreateFileMessage(std::string_view path) {
    return std::string("Cannot create file ").append(path);
}

void loadTextFile(const std::string& path, std::size_t capacity, LineSink& sink) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) throw Error(cannotOpenFileMessage(path));

    const auto chunk = std::make_unique<char[]>(kChunkSize);
    LineBreakNormalizer normalizer;
    std::string text;
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.get(), kChunkSize);
        if (got < 0 && errno == EINTR) continue;
        // A read that fails (a folder, an I/O error) means the file cannot be read as text.
        if (got < 0) throw Error(cannotOpenFileMessage(path));
        if (got == 0) return;
        text.clear();
        normalizer.append(std::string_view(chunk.get(), static_cast<std::size_t>(got)), text);
        if (text.size() > capacity - total) throw Error(std::string(kTextExceedsCapacity));
        total += text.size();
        sink.write(text);
    }
}

void saveTextFile(const std::string& path, std::string_view text) {
    const std::string target = followLinks(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        writeInPlace(target, path, text);
        return;
    }
    // Replacing by rename needs only the folder's permission; a write-protected file must
    // still refuse, as it would refuse to be overwritten.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw Error(cannotCreateFileMessage(path));
    }

    TemporaryFile temporary(folderOf(target), path);
    if (exists) copyOwnerAndMode(temporary.fd(), existing);
    writeAll(temporary.fd(), text);
    temporary.finish();
    if (!temporary.moveTo(target)) throw Error(cannotCreateFileMessage(path));
}

}  // namespace korvel::shell
