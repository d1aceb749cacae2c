#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>

#include <string>
#include <vector>

namespace korvel::testing {

// Reads or writes a whole file; throws std::runtime_error when that fails.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// The type and permission bits of path itself (a link is not followed); 0 when it is missing.
mode_t modeOf(const std::string& path);

// Runs body in a child process (for what cannot be undone in this one) and returns its exit
// status, or 128 + the signal that ended it.
int inChild(const std::function<int()>& body);
// The names in folder, sorted, without "." and "..".
std::vector<std::string> namesIn(const std::string& folder);

// While it lives, the process obeys file permissions even when run as root (it drops the
// capabilities that override them from its effective set), so a read-only folder refuses.
class ObeyFilePermissions {
public:
    ObeyFilePermissions();
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;
    ~ObeyFilePermissions();
    // False when the process could not give up its override (then the test cannot run).
    bool obeyed() const { return obeyed_; }

private:
    bool obeyed_ = false;
    bool restore_ = false;
};

// While it lives, no file of this process can grow beyond bytes: a write past that falls short,
// as on a full disk (the signal that would end the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace korvel::testing
