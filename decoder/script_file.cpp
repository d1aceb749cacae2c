/*
 * Feeds a script to its readers as a forward-only run of bytes, from a path, an open descriptor or
 * memory. Readers consume what lies between next_ and end_; once that is used up, fill() loads the
 * next chunk and moves chunkOffset_ on, so position() counts across the whole input. A read past
 * the end throws with the position reached, which describeCut() puts into words.
 */
#include "decoder/script_file.h"

#include <cerrno>
#include <cstdio>

#include "base/errors.h"

namespace korvel {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

std::string hexOffset(std::uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace

std::string describeCut(const ReadBeyondEndError& error) {
    std::string place = error.blockOffset() ? "block at byte " + hexOffset(*error.blockOffset())
                                            : std::string("file header");
    return place + ", file ends at byte " + hexOffset(error.fileEnd());
}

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
    // The whole script is one chunk; with fd_ left at -1, fill() reports the end once it is used
    // up.
    file.chunk_ = file.next_ = reinterpret_cast<const std::uint8_t*>(bytes.data());
    file.end_ = file.next_ + bytes.size();
    return file;
}

ScriptFile::ScriptFile(ScriptFile&& other) noexcept
    : owned_(std::move(other.owned_)),
      fd_(other.fd_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      chunk_(other.chunk_),
      chunkOffset_(other.chunkOffset_),
      next_(other.next_),
      end_(other.end_) {
    // The chunk pointers copied above stay valid because moving buffer_ keeps its heap block; the
    // source now reads as ended.
    other.fd_ = -1;
    other.chunk_ = other.next_ = other.end_ = nullptr;
}

ScriptFile::~ScriptFile() { close(); }

void ScriptFile::close() {
    owned_.close();
    fd_ = -1;
    // Bytes still buffered (or the whole of an in-memory script) go with the file; the
    // position stays.
    chunkOffset_ = position();
    // Only after position() was taken, which needs these pointers.
    chunk_ = next_ = end_ = nullptr;
}

void ScriptFile::skipAcrossChunks(std::size_t n) {
    while (n > 0) {
        // Whatever was left is already consumed here, so the error carries the file's length:
        // skipping 10 with 4 left advances 4, then throws.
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
    // Counts the old chunk before its pointers are replaced; on the first fill both are null and
    // this adds 0.
    chunkOffset_ += static_cast<std::uint64_t>(end_ - chunk_);
    chunk_ = next_ = buffer_.get();
    end_ = next_ + got;
    return true;
}

void ScriptFile::throwAtEnd() const { throw ReadBeyondEndError(position()); }

}  // namespace korvel
