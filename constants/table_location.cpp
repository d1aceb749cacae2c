#include "constants/table_location.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace korvel {
namespace {

constexpr std::string_view kFileName = "constants.ini";
constexpr std::string_view kUserFolder = "/korvel/";

bool isAbsoluteFolder(const char* folder) { return folder != nullptr && folder[0] == '/'; }

// Whether there is anything of that name. A name whose folder cannot be searched may exist: it
// is taken, so that the error that reading it gives is shown instead of a silent fallback.
bool nameExists(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace

std::optional<std::string> userConstantsPath(const char* xdgConfigHome, const char* home) {
    const bool fromXdg = isAbsoluteFolder(xdgConfigHome);
    if (!fromXdg && !isAbsoluteFolder(home)) return std::nullopt;
    std::string folder = fromXdg ? xdgConfigHome : home;
    // "/" alone, or a name with slashes after it, gives no doubled slash.
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (!fromXdg) folder.append("/.config");
    return folder.append(kUserFolder).append(kFileName);
}

std::optional<std::string> userConstantsPath() {
    return userConstantsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string constantsPathBesideExecutable() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::string(kFileName);
    }
    std::string path(target, static_cast<std::size_t>(length));
    path.erase(path.find_last_of('/') + 1);
    return path.append(kFileName);
}

std::string defaultConstantsPath() {
    if (const std::optional<std::string> user = userConstantsPath(); user && nameExists(*user)) {
        return *user;
    }
    return constantsPathBesideExecutable();
}

}  // namespace korvel
