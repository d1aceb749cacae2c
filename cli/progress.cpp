/*
 * Shares standard error between a progress bar and messages from several workers. The calls that
 * print take mutex_ and then use the Locked helpers, which expect it to be held. barShown_ records
 * whether a bar occupies the current line, so a message erases it first. Without a terminal no bar
 * is drawn, and only messages and the summary appear.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

namespace korvel::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

Progress::Progress(std::size_t total)
    : total_(total), terminal_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::advance() {
    std::lock_guard lock(mutex_);
    ++done_;
    // Forced on the last script, so that the redraw interval cannot leave the bar short of full.
    drawLocked(done_ == total_);
}

void Progress::drawLocked(bool force) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && barShown_ && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    // Multiplies before dividing to keep the fraction: 7 of 20 gives 210 / 20 = 10 cells.
    const int filled = total_ == 0 ? kBarWidth : static_cast<int>(done_ * kBarWidth / total_);
    const double elapsed = seconds();
    const double rate = elapsed > 0 ? static_cast<double>(done_) / elapsed : 0.0;
    // The literal must hold at least kBarWidth characters, since the precision only cuts it.
    std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu scripts, %.0f/s", filled,
                 "==============================", kBarWidth - filled, "", done_, total_, rate);
    std::fflush(stderr);
    barShown_ = true;
}

void Progress::clearLocked() {
    if (!barShown_) return;
    std::fputs("\r\033[K", stderr);
    barShown_ = false;
}

void Progress::error(const std::string& message) {
    std::lock_guard lock(mutex_);
    clearLocked();
    std::fprintf(stderr, "korvel-decode: %s\n", message.c_str());
    drawLocked(true);
}

void Progress::summary(std::size_t decoded, std::size_t withUnknown, std::size_t failed) {
    std::lock_guard lock(mutex_);
    clearLocked();
    std::fprintf(stderr,
                 "korvel-decode: %zu scripts decoded, %zu with unknown codes, %zu failed, "
                 "in %.2f s\n",
                 decoded, withUnknown, failed, seconds());
}

}  // namespace korvel::cli
