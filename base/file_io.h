#pragma once

// The file primitives every program of Korvel reads and writes through: a descriptor owner, an
// open for reading that cannot hang, and loops that read and write through interruptions and
// short transfers. Whole-file replacement is in atomic_replace.h, on top of these.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// Owns one open file descriptor and closes it when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Gives up ownership: the caller closes the descriptor.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now. Returns 0, or the error number of a close that failed (a write the system
    // could not finish shows only here on some file systems).
    int close();

private:
    int fd_ = -1;
};

// Opens path for reading. The open itself never blocks: a FIFO that nobody writes to opens at
// once and then reads as empty, where a plain open would wait for a writer forever. A folder is
// refused with EISDIR. Returns the error number, 0 on success.
int openForReading(const std::string& path, FileDescriptor& file);
// The same, throwing FileError with the message for path.
FileDescriptor openForReading(const std::string& path);

// Reads up to size bytes, retrying after interruptions. Returns the count read, 0 at the end,
// or -1 with errno set.
ssize_t readSome(int fd, void* buffer, std::size_t size);

// Writes every byte, retrying after interruptions and short writes. Returns 0, or the error
// number of the write that failed (ENOSPC for a write that took nothing).
int writeAll(int fd, std::string_view bytes);

// Copies everything from the current position of from to the current position of to. Returns
// 0 or the error number of the read or write that failed.
int copyAll(int from, int to);

}  // namespace korvel
