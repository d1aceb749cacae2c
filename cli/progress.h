#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace korvel::cli {

// The batch's reporting on standard error: a progress bar when standard error is a terminal
// (and bar is true), error lines, and the summary. Safe to call from several threads.
class Progress {
public:
    Progress(std::size_t total, bool bar);

    // One more script done.
    void advance();
    // Prints an error line, clearing the bar first.
    void error(const std::string& message);
    // Clears the bar and prints the summary line.
    void summary(std::size_t decoded, std::size_t withUnknown, std::size_t failed);

private:
    void drawLocked(bool force);
    void clearLocked();
    double seconds() const;

    std::mutex mutex_;
    const std::size_t total_;
    std::size_t done_ = 0;
    const bool terminal_;
    bool barShown_ = false;
    const std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace korvel::cli
