#include "decoder/output_lines.h"

#include <cassert>

#include "decoder/errors.h"

namespace korvel {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

void OutputLines::clear() {
    buffer_.clear();
    sink_.clear();
    count_ = 0;
    size_ = 0;
    lineOpen_ = false;
}

void OutputLines::reserve(std::size_t bytes) {
    // The capacity may have been lowered below the text already held; nothing more fits then.
    if (size_ > capacity_ || bytes > capacity_ - size_) {
        throw Error(std::string(kTextExceedsCapacity));
    }
    size_ += bytes;
}

void OutputLines::add(std::string_view line) {
    // Room for this line's own break too, so that finish() can never fail on capacity.
    reserve(line.size() + kLineBreak.size());
    if (lineOpen_) buffer_.append(kLineBreak);
    buffer_.append(line);
    lineOpen_ = true;
    ++count_;
    flushIfFull();
}

void OutputLines::appendToLast(std::string_view text) {
    assert(count_ > 0);
    reserve(text.size());
    buffer_.append(text);
    flushIfFull();
}

void OutputLines::finish() {
    if (lineOpen_) buffer_.append(kLineBreak);
    lineOpen_ = false;
    flush();
}

void OutputLines::flush() {
    if (buffer_.empty()) return;
    // Empty the buffer before handing it on, so a sink that throws cannot get it twice.
    std::string pending;
    pending.swap(buffer_);
    sink_.write(pending);
    pending.clear();
    buffer_.swap(pending);
}

}  // namespace korvel
