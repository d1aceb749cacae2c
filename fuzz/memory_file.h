#pragma once

#include <string>
#include <string_view>

namespace korvel::fuzz {

// A file that lives in memory and can be opened by path like any other, so that the fuzz
// targets reach the real file readers (open, fstat, read) without touching the disk.
class MemoryFile {
  public:
    MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile();

    // Makes bytes the whole content of the file.
    void replace(std::string_view bytes);
    // A path that opens the file afresh, at position 0.
    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

}  // namespace korvel::fuzz
