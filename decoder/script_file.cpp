#include "decoder/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/errors.h"

namespace korvel {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

ScriptFile::ScriptFile(const std::string& path) : path_(path) {
    // Non-blocking only for the open itself, so that a FIFO without a writer does not hang;
    // a FIFO with nobody writing then simply reads as empty.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throwFileError(errno, path);
    ownsFd_ = true;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close();
        throwFileError(error, path);
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    buffer_ = std::make_unique<std::uint8_t[]>(kChunkSize);
}

ScriptFile ScriptFile::fromDescriptor(int fd) {
    ScriptFile file;
    file.fd_ = fd;
    file.path_.assign(1, '-');  // how standard input is named in messages
    file.buffer_ = std::make_unique<std::uint8_t[]>(kChunkSize);
    return file;
}

ScriptFile ScriptFile::fromMemory(std::string_view bytes) {
    ScriptFile file;
    file.next_ = reinterpret_cast<const std::uint8_t*>(bytes.data());
    file.end_ = file.next_ + bytes.size();
    return file;
}

ScriptFile::ScriptFile(ScriptFile&& other) noexcept
    : fd_(other.fd_),
      ownsFd_(other.ownsFd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      next_(other.next_),
      end_(other.end_) {
    other.fd_ = -1;
    other.ownsFd_ = false;
    other.next_ = other.end_ = nullptr;
}

ScriptFile::~ScriptFile() { close(); }

void ScriptFile::close() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ownsFd_ = false;
    // Bytes still buffered (or the whole of an in-memory script) go with the file.
    next_ = end_ = nullptr;
}

void ScriptFile::skipAcrossChunks(std::size_t n) {
    while (n > 0) {
        if (next_ == end_ && !fill()) throwAtEnd();
        const std::size_t here = static_cast<std::size_t>(end_ - next_);
        const std::size_t step = n < here ? n : here;
        next_ += step;
        n -= step;
    }
}

void ScriptFile::readAcrossChunks(std::uint8_t* dest, std::size_t n) {
    while (n > 0) {
        if (next_ == end_ && !fill()) throwAtEnd();
        const std::size_t here = static_cast<std::size_t>(end_ - next_);
        const std::size_t step = n < here ? n : here;
        std::memcpy(dest, next_, step);
        next_ += step;
        dest += step;
        n -= step;
    }
}

bool ScriptFile::fill() {
    if (fd_ < 0) return false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.get(), kChunkSize);
        if (got > 0) {
            next_ = buffer_.get();
            end_ = next_ + got;
            return true;
        }
        if (got == 0) return false;
        if (errno != EINTR) throwFileError(errno, path_);
    }
}

void ScriptFile::throwAtEnd() const { throwReadBeyondEnd(); }

}  // namespace korvel
