#include "base/errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace korvel {
namespace {

// True when the directory that would hold path exists (the current directory for a bare name).
bool parentDirectoryExists(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return true;
    const std::string parent(slash == 0 ? std::string_view("/") : path.substr(0, slash));
    struct stat info {};
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string fileErrorMessage(int errnoValue, std::string_view path) {
    switch (errnoValue) {
        case ENOENT:
            return std::string(parentDirectoryExists(path) ? kFileNotFound : kInvalidFilename);
        case ENOTDIR:
        case ENAMETOOLONG:
            return std::string(kInvalidFilename);
        case EMFILE:
        case ENFILE:
            return std::string(kTooManyOpenFiles);
        case EACCES:
        case EPERM:
        case EISDIR:  // a folder where a file is expected cannot be opened as one
        case EROFS:
            return std::string(kFileAccessDenied);
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return std::string(kDiskFull);
        default:
            return "I/O error " + std::to_string(errnoValue);
    }
}

void throwFileError(int errnoValue, std::string_view path) {
    throw FileError(errnoValue, fileErrorMessage(errnoValue, path));
}


}  // namespace korvel
