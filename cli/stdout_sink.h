#pragma once

#include <string_view>

#include "decoder/output_lines.h"

namespace korvel {

// Writes the decoded text to a file descriptor as it comes (OutputLines already hands it on in
// large pieces). A failed write throws the file error of its cause, "Disk full" for instance.
class DescriptorSink final : public LineSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
};

}  // namespace korvel
