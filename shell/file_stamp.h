#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel::shell {

// What tells one version of a file from another without reading it: the file itself (device
// and inode, so a file put in its place by a rename is another one), its size and the time of
// its last change, to the nanosecond.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;

    // The stamp of an open regular file; nothing for anything else (a FIFO can be read once).
    static std::optional<FileStamp> of(int fd);
};

// The stamp of the regular file at path now, or why there is none.
struct FileLook {
    std::optional<FileStamp> stamp;
    bool missing = false;  // nothing is there any more
    int error = 0;         // errno of a failure other than a missing file
};
FileLook lookAt(const std::string& path);

}  // namespace korvel::shell
