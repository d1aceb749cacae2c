#pragma once

#include <cstdint>
#include <string_view>

#include "decoder/output_lines.h"

namespace korvel::bench {

// Counts the text and drops it, so a decode is measured without the cost of keeping it.
class CountingSink final : public LineSink {
  public:
    void clear() override { bytes_ = 0; }
    void write(std::string_view bytes) override { bytes_ += bytes.size(); }
    std::uint64_t bytes() const { return bytes_; }

  private:
    std::uint64_t bytes_ = 0;
};

}  // namespace korvel::bench
