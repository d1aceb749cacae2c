/*
 * Wraps the system's descriptor calls so that a failure reaches the caller as an error number or
 * through errno; only the openForReading() that returns a FileDescriptor turns it into an
 * exception. copyAll() loops over readSome() and writeAll(), and so takes over their retry on
 * EINTR. Ownership passes between FileDescriptor objects through release(), which leaves the giver
 * at -1.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/errors.h"

namespace korvel {
namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    // Given up before the system call, so that the destructor does not repeat a failed close on a
    // number that may by then belong to another file.
    const int fd = release();
    return ::close(fd) == 0 ? 0 : errno;
}

int openForReading(const std::string& path, FileDescriptor& file) {
    // Non-blocking only for the open itself; reads then block as usual, so a pipe with a
    // writer is read to its end.
    FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened.isOpen()) return errno;
    struct stat info {};
    // errno is copied into the result before opened's destructor closes the descriptor, which
    // could change it.
    if (::fstat(opened.get(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags >= 0) ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK);
    file = std::move(opened);
    return 0;
}

FileDescriptor openForReading(const std::string& path) {
    FileDescriptor file;
    if (const int error = openForReading(path, file)) throwFileError(error, path);
    return file;
}

ssize_t readSome(int fd, void* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        // A write that takes nothing, where it should block or fail, means no room.
        if (written == 0) return ENOSPC;
        // After a write that took 4 of 10 bytes, the other 6 go out on the next turn.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int copyAll(int from, int to) {
    const auto chunk = std::make_unique<char[]>(kCopyChunk);
    for (;;) {
        // Fewer bytes than asked for is not the end; only 0 is.
        const ssize_t got = readSome(from, chunk.get(), kCopyChunk);
        if (got < 0) return errno;
        if (got == 0) return 0;
        if (const int error = writeAll(to, {chunk.get(), static_cast<std::size_t>(got)}))
            return error;
    }
}

}  // namespace korvel
