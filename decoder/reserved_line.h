#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

#include "decoder/text_buffer.h"

namespace korvel {

// A line built at the end of a TextBuffer after one room check for the whole of it: the caller
// gives the most bytes the line can take (its bound), and the appends that follow write without
// checking again. Only what no bound covers checks its own room: a constant name longer than
// ConstantsTable::kShortName (names may be 64 KiB long) reserves its own length and the whole
// bound again, so that whatever follows it still fits.
//
// The bound counts the room each write asks for, not the text it leaves: a number asks for
// kNumberTextRoom bytes and a short name for kShortName. Builds with assertions (the fuzz
// targets among them) check every write against the bound.
class ReservedLine {
public:
    ReservedLine(TextBuffer& buffer, std::size_t bound) : buffer_(buffer), bound_(bound) {
        reserve(bound);
    }
    ReservedLine(const ReservedLine&) = delete;
    ReservedLine& operator=(const ReservedLine&) = delete;

    void append(std::string_view text) {
        assert(within(text.size()));
        buffer_.appendInRoom(text);
    }
    void push_back(char c) {
        assert(within(1));
        buffer_.pushInRoom(c);
    }
    // n bytes of room at the end, within the bound; then setEnd, as with TextBuffer.
    char* room([[maybe_unused]] std::size_t n) {
        assert(within(n));
        return buffer_.end();
    }
    void setEnd(const char* end) {
        buffer_.setEnd(end);
        assert(buffer_.size() <= limit_);
    }
    char* end() { return buffer_.end(); }
    // n TABs, the indent of a line at depth n.
    void appendTabs(std::size_t n) { setEnd(TextBuffer::writeTabs(room(n), n)); }

    // Text whose length no bound covers: checks its own room, and the bound's again after it.
    void appendChecked(std::string_view text) {
        reserve(text.size() + bound_);
        buffer_.appendInRoom(text);
    }

    // The same for a writer that keeps its own pointer: the text ends at at; returns the new
    // end, in room for the whole bound again.
    char* appendCheckedAt(char* at, std::string_view text) {
        setEnd(at);
        appendChecked(text);
        return buffer_.end();
    }

private:
    void reserve(std::size_t n) {
        buffer_.reserve(n);
        limit_ = buffer_.size() + n;
    }
    bool within(std::size_t n) const { return buffer_.size() + n <= limit_; }

    TextBuffer& buffer_;
    const std::size_t bound_;
    std::size_t limit_ = 0;  // the size the buffer may reach without another check
};

}  // namespace korvel
