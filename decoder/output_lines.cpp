#include "decoder/output_lines.h"

#include "base/errors.h"

namespace korvel {

void OutputLines::clear() {
    buffer_.clear();
    sink_.clear();
    count_ = 0;
    size_ = 0;
    lineOpen_ = false;
    blockOffset_ = kNoBlockOffset;
}

std::size_t OutputLines::offsetPrefixSize() const {
    // Eight digits, and more only for offsets past 4 GiB, as "%08X" would give.
    std::size_t digits = 8;
    if (blockOffset_ != kNoBlockOffset)
        while (digits < 16 && (blockOffset_ >> (4 * digits)) != 0) ++digits;
    return digits + 1;
}

void OutputLines::appendOffsetPrefix() {
    buffer_.setEnd(writeOffsetPrefix(buffer_.room(kLongestOffsetPrefix)));
}

char* OutputLines::writeOffsetPrefix(char* out) const {
    const std::size_t size = offsetPrefixSize();
    const std::size_t digits = size - 1;
    if (blockOffset_ == kNoBlockOffset) {
        for (std::size_t i = 0; i < digits; ++i) out[i] = ' ';
    } else {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (std::size_t i = 0; i < digits; ++i)
            out[i] = kDigits[(blockOffset_ >> (4 * (digits - 1 - i))) & 0xF];
    }
    out[digits] = '\t';
    return out + size;
}

void OutputLines::throwOverCapacity() { throw Error(std::string(kTextExceedsCapacity)); }

void OutputLines::finish() {
    if (lineOpen_) buffer_.append(kLineBreak);
    lineOpen_ = false;
    flush();
}

void OutputLines::flush() {
    if (buffer_.empty()) return;
    // Empty the buffer before handing it on, so a sink that throws cannot get it twice.
    TextBuffer pending;
    pending.swap(buffer_);
    sink_.write(pending.view());
    pending.clear();
    buffer_.swap(pending);
}

}  // namespace korvel
