/*
 * Holds one memory-only file open for the object's life and names it through /proc, so replace can
 * change the content while the path stays the same.
 */
#include "fuzz/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace korvel::fuzz {
namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}

}  // namespace

MemoryFile::MemoryFile() : fd_(::memfd_create("korvel-fuzz", MFD_CLOEXEC)) {
    if (fd_ < 0) fail("memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { ::close(fd_); }

void MemoryFile::replace(std::string_view bytes) {
    if (::ftruncate(fd_, 0) != 0) fail("ftruncate");
    std::size_t written = 0;
    // pwrite may write fewer bytes than asked, so the loop resumes at the offset reached.
    while (written < bytes.size()) {
        const ssize_t got = ::pwrite(fd_, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(written));
        if (got <= 0) fail("pwrite");
        written += static_cast<std::size_t>(got);
    }
}

}  // namespace korvel::fuzz
