#pragma once

#include <string>
#include <string_view>

#include "decoder/output_lines.h"

namespace korvel::cli {

// Writes a file whole or not at all: the text goes into a new file beside the target, which is
// renamed over the target only by commit(). Until then, and when anything fails, an existing
// target stays exactly as it was. A target that is a symbolic link is written through.
class AtomicFileSink final : public LineSink {
public:
    // Creates the temporary file; throws Error with the file-error message when it cannot.
    explicit AtomicFileSink(const std::string& target);
    AtomicFileSink(const AtomicFileSink&) = delete;
    AtomicFileSink& operator=(const AtomicFileSink&) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFileSink() override;

    void write(std::string_view bytes) override;
    // Closes the temporary file and renames it over the target.
    void commit();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace korvel::cli
