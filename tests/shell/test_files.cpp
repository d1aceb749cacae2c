#include "test_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "shell/source_memo.h"
#include "shell/tform1.h"

namespace korvel::shell::testing {

std::string textOf(const TForm1& form) { return std::string(form.sourcememo->bytes()); }

namespace {

constexpr auto kRescueAfter = std::chrono::seconds(3);
constexpr auto kRetryEvery = std::chrono::milliseconds(50);

}  // namespace

FifoRescue::FifoRescue(std::string path, End end)
    : path_(std::move(path)), end_(end), watcher_([this] { watch(); }) {}

FifoRescue::~FifoRescue() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_all();
    watcher_.join();
}

bool FifoRescue::rescued() const {
    std::lock_guard lock(mutex_);
    return rescued_;
}

void FifoRescue::watch() {
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, kRescueAfter, [this] { return ending_; })) return;
    // A writer's open without blocking succeeds only once a reader waits; keep trying until one
    // does or the test ends.
    const int flags = (end_ == kReader ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_CLOEXEC;
    int fd = -1;
    while ((fd = ::open(path_.c_str(), flags)) < 0) {
        if (ended_.wait_for(lock, kRetryEvery, [this] { return ending_; })) return;
    }
    rescued_ = true;
    lock.unlock();
    if (end_ == kReader) {
        // Drain what the waiting writer writes, to the end, so that it never blocks again.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    ::close(fd);
}

}  // namespace korvel::shell::testing
