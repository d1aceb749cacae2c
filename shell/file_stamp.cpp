/*
 * Makes a file stamp from what stat reports, for an open descriptor or for a path, and only for a
 * regular file.
 */
#include "shell/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>

namespace korvel::shell {
namespace {

FileStamp stampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> FileStamp::of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return stampOf(info);
}

FileLook lookAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR, where a parent in the path is not a folder, counts as missing too, and error
        // carries the errno in either case.
        const int error = errno;
        return {std::nullopt, error == ENOENT || error == ENOTDIR, error};
    }
    // Something there that is not a regular file, such as a folder, is neither missing nor an
    // error.
    if (!S_ISREG(info.st_mode)) return {std::nullopt, false, 0};
    return {stampOf(info), false, 0};
}

}  // namespace korvel::shell
