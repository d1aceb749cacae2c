#include "decoder/script_file.h"

#include <cerrno>

#include "base/errors.h"

namespace korvel {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

}  // namespace

ScriptFile::ScriptFile(const std::string& path)
    : owned_(openForReading(path)), fd_(owned_.get()), path_(path) {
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
    : owned_(std::move(other.owned_)),
      fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      next_(other.next_),
      end_(other.end_) {
    other.fd_ = -1;
    other.next_ = other.end_ = nullptr;
}

ScriptFile::~ScriptFile() { close(); }

void ScriptFile::close() {
    owned_.close();
    fd_ = -1;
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
    const ssize_t got = readSome(fd_, buffer_.get(), kChunkSize);
    if (got < 0) throwFileError(errno, path_);
    if (got == 0) return false;
    next_ = buffer_.get();
    end_ = next_ + got;
    return true;
}

void ScriptFile::throwAtEnd() const { throwReadBeyondEnd(); }

}  // namespace korvel
