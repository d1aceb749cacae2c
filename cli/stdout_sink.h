#pragma once

#include <string>
#include <string_view>

#include "decoder/output_lines.h"

namespace korvel {

// Writes the decoded text to a file descriptor (standard output) as it comes; OutputLines
// already hands it on in large pieces. A failed write throws OutputError with the message of
// its cause ("Disk full" for instance), and so does every write after it.
class DescriptorSink final : public LineSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;
    // The message of the write that failed; empty while none has.
    const std::string& failure() const { return failure_; }

private:
    int fd_;
    std::string failure_;
};

}  // namespace korvel
