// Reading constants.ini into the table.
//
// The file is plain text of single-byte characters. A line ends at CR LF or at CR alone; an LF
// on its own is an ordinary character. The first Ctrl-Z ends the file. A useful line is a value
// text, a comma and a name; every other line is skipped without a word.

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "constants/constants_table.h"
#include "constants/value_text.h"
#include "base/errors.h"

namespace korvel {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = 26;  // Ctrl-Z
constexpr std::size_t kChunkSize = 64 * 1024;

// Adds the entry a line defines, if it defines one.
void addLine(ConstantsTable& table, std::string_view line) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return;
    float value;
    if (!parseValueText(line.substr(0, comma), value)) return;
    table.AddConstant(line.substr(comma + 1), value);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

void ConstantsTable::LoadConstants() { LoadConstantsFrom(defaultConstantsPath()); }

void ConstantsTable::LoadConstantsFrom(const std::string& path) {
    // Non-blocking only for the open itself, so that a FIFO without a writer does not hang the
    // start-up; it then reads as an empty file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throwFileError(errno, path);
    Descriptor file(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const auto chunk = std::make_unique<char[]>(kChunkSize);
    std::string line;
    bool afterCarriageReturn = false;  // an LF right after a CR belongs to that line end
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.get(), kChunkSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            throwFileError(errno, path);
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            const bool swallowLineFeed = afterCarriageReturn && c == kLineFeed;
            afterCarriageReturn = false;
            if (swallowLineFeed) continue;
            if (c == kEndOfFile) {
                addLine(*this, line);
                return;
            }
            if (c == kCarriageReturn) {
                addLine(*this, line);
                line.clear();
                afterCarriageReturn = true;
                continue;
            }
            line.push_back(c);
        }
    }
    addLine(*this, line);
}

std::string defaultConstantsPath() {
    constexpr std::string_view kFileName = "constants.ini";
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::string(kFileName);
    }
    std::string path(target, static_cast<std::size_t>(length));
    path.erase(path.find_last_of('/') + 1);
    return path.append(kFileName);
}

}  // namespace korvel
