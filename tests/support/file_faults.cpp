/*
 * Provokes file failures for tests and inspects what is on disk afterwards. Two scoped guards
 * change process state in their constructors and put it back in their destructors: one drops
 * capabilities through setOverrides, the other lowers the file size limit. The rest are reads,
 * writes and listings, plus a fork wrapper whose child takes lasting changes with it when it ends.
 */
#include "tests/support/file_faults.h"

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvel::testing {
namespace {

// The capabilities that let root ignore file permissions.
constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Reads the current sets first, so capset changes just these bits. The permitted set is left as it
// was, which is what lets a later call raise the bits again. Both calls act on the calling thread.
bool setOverrides(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const unsigned capability : kOverrides) {
        const unsigned bit = 1u << (capability % 32);
        if (on) {
            data[capability / 32].effective |= bit;
        } else {
            data[capability / 32].effective &= ~bit;
        }
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    // _Exit skips atexit handlers, static destructors and stdio flushing, so output buffered
    // before the fork is not written twice.
    if (child == 0) std::_Exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

ObeyFilePermissions::ObeyFilePermissions() {
    if (::geteuid() != 0) {
        obeyed_ = true;
        return;
    }
    obeyed_ = setOverrides(false);
    restore_ = obeyed_;
}

ObeyFilePermissions::~ObeyFilePermissions() {
    if (restore_) setOverrides(true);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // The hard limit stays as it was, so the destructor can raise the soft one back without
    // privilege.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    // Restored after the limit, so no write meets the lowered limit with the old handler in place.
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace korvel::testing
