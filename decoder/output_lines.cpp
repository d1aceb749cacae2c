#include "decoder/output_lines.h"

#include "base/errors.h"

namespace korvel {

void OutputLines::clear() {
    buffer_.clear();
    sink_.clear();
    count_ = 0;
    size_ = 0;
    lineOpen_ = false;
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

void PendingLines::commit() {
    // The bytes appended hold the break of the line that was open before (reserved with it)
    // and the text and breaks of the new lines but the last one's break, which is reserved now.
    const std::size_t appended = lines_.buffer_.size() - start_;
    const std::size_t earlierBreak =
        lineWasOpen_ && added_ > 0 ? OutputLines::kLineBreak.size() : 0;
    const std::size_t lastBreak = added_ > 0 ? OutputLines::kLineBreak.size() : 0;
    // When they do not fit, reserve throws and the destructor rolls the lines back.
    lines_.reserve(appended - earlierBreak + lastBreak);
    committed_ = true;
    lines_.count_ += added_;
    lines_.flushIfFull();
}

}  // namespace korvel
