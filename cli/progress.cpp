/*
 * Keeps a count of finished scripts and shows it as a bar on a terminal. Worker threads share the
 * count and the bar's state under mutex_, which the functions named Locked expect to be held
 * already. Error lines and the summary clear the bar first, and only an error draws it again.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>

#include "cli/standard_error.h"

namespace korvel::cli {
namespace {

// Must not exceed the length of the '=' literal in drawLocked, from which the filled part is cut.
constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(std::size_t total, bool bar)
    : total_(total),
      terminal_(bar && standardErrorIsTerminal()),
      start_(std::chrono::steady_clock::now()) {}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::advance() {
    std::lock_guard lock(mutex_);
    ++done_;
    // The last script forces a draw, so the interval cannot leave the bar short of the total.
    drawLocked(done_ == total_);
}

void Progress::drawLocked(bool force) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && barShown_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    // Rounds down, so the bar is full only at the end: 50 of 200 gives 50 * 30 / 200 = 7.
    const int filled = total_ == 0 ? kBarWidth : static_cast<int>(done_ * kBarWidth / total_);
    const double elapsed = seconds();
    const double rate = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0.0;
    char bar[160];
    const int length = std::snprintf(bar, sizeof bar, "\r[%.*s%*s] %zu/%zu scripts, %.0f/s", filled,
                                     "==============================", kBarWidth - filled, "",
                                     done_, total_, rate);
    barShown_ = true;
    writeStandardError({bar, static_cast<std::size_t>(std::max(length, 0))});
}

void Progress::clearLocked() {
    if (!barShown_) return;
    barShown_ = false;
    writeStandardError("\r\033[K");
}

void Progress::error(const std::string& message) {
    std::lock_guard lock(mutex_);
    clearLocked();
    printError(message);
    drawLocked(true);
}

void Progress::summary(std::size_t decoded, std::size_t withUnknown, std::size_t failed) {
    std::lock_guard lock(mutex_);
    clearLocked();
    char line[160];
    std::snprintf(line, sizeof line, "%zu scripts decoded, %zu with unknown codes, %zu failed, in %.2f s",
                  decoded, withUnknown, failed, seconds());
    printError(line);
}

}  // namespace korvel::cli
