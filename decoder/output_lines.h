#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "decoder/reserved_line.h"
#include "decoder/text_buffer.h"

namespace korvel {

// Where the text of OutputLines goes: a stream of bytes in which every line ends in CR LF.
// The command-line decoder writes it to standard output as it comes; the desktop program
// collects it into the editor's text.
class LineSink {
public:
    virtual ~LineSink() = default;
    // Drops everything received so far.
    virtual void clear() {}
    // Receives the next bytes of the text.
    virtual void write(std::string_view bytes) = 0;
};

// Collects the whole text in memory.
class StringSink final : public LineSink {
public:
    void clear() override { text_.clear(); }
    void write(std::string_view bytes) override { text_.append(bytes); }
    const std::string& text() const { return text_; }
    std::string& text() { return text_; }

private:
    std::string text_;
};

// The decoder's output: an ordered list of lines. The decoder only ever adds lines at the end
// and appends to the last line (the report of unknown statement codes), so finished text can be
// handed on at once: only the line break after the last line waits until the next line begins
// or finish() is called. Memory therefore does not grow with the length of the output.
class OutputLines {
public:
    explicit OutputLines(LineSink& sink) : sink_(sink) {}
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;

    // Removes every line.
    void clear();
    // Appends one line at the end; the empty text appends an empty line.
    void add(std::string_view line) {
        // Room for this line's own break too, so that finish() can never fail on capacity.
        reserve(line.size() + kLineBreak.size() + (offsetPrefixes_ ? offsetPrefixSize() : 0));
        if (lineOpen_) buffer_.append(kLineBreak);
        if (offsetPrefixes_) appendOffsetPrefix();
        buffer_.append(line);
        lineOpen_ = true;
        ++count_;
        flushIfFull();
    }
    // Appends text to the end of the last line; there must be a last line.
    void appendToLast(std::string_view text) {
        reserve(text.size());
        buffer_.append(text);
        flushIfFull();
    }
    // How many more bytes fit under the capacity.
    std::size_t roomLeft() const { return size_ > capacity_ ? 0 : capacity_ - size_; }
    // The number of lines added since the last clear.
    std::size_t count() const { return count_; }

    // Ends the last line with its CR LF and hands every buffered byte to the sink. Called once
    // when the producer is done, also after a failed decode, so that the lines written so far
    // reach the sink. Adding further lines afterwards starts a new line as usual.
    void finish();

    // With prefixes on, every line starts with the offset in the script of the block that adds
    // it, as 8 upper-case hexadecimal digits (more past 4 GiB) and a TAB, or 8 spaces and a TAB for a line no
    // block adds (the comment lines at the top). The decoder tells the offset before each block.
    void setOffsetPrefixes(bool on) { offsetPrefixes_ = on; }
    void setBlockOffset(std::uint64_t offset) { blockOffset_ = offset; }
    static constexpr std::uint64_t kNoBlockOffset = ~std::uint64_t{0};

    // The largest text, in bytes with every CR LF counted, that the list may hold. An add or an
    // append that would go beyond it throws "Text exceeds memo capacity" and changes nothing.
    void setCapacity(std::size_t bytes) { capacity_ = bytes; }

private:
    friend class PendingLines;
    static constexpr std::string_view kLineBreak = "\r\n";
    std::size_t offsetPrefixSize() const;
    void appendOffsetPrefix();
    // Writes the offset prefix at at, in room for kLongestOffsetPrefix bytes; returns its end.
    char* writeOffsetPrefix(char* at) const;
    // 16 hexadecimal digits and a TAB.
    static constexpr std::size_t kLongestOffsetPrefix = 17;

    void reserve(std::size_t bytes) {
        // The capacity may have been lowered below the text already held; nothing more fits then.
        if (size_ > capacity_ || bytes > capacity_ - size_) throwOverCapacity();
        size_ += bytes;
    }
    [[noreturn]] static void throwOverCapacity();
    void flushIfFull() {
        if (buffer_.size() >= kFlushSize) flush();
    }
    void flush();

    // Text goes on in pieces of about this size: large enough that a sink's write (a system
    // call, an append to the editor) costs little per byte, small enough that the memory of a
    // decode stays a few MiB whatever the length of its output.
    static constexpr std::size_t kFlushSize = 1024 * 1024;

    LineSink& sink_;
    TextBuffer buffer_;
    std::size_t count_ = 0;
    std::size_t size_ = 0;  // bytes of text so far, line breaks included
    std::size_t capacity_ = std::numeric_limits<std::size_t>::max();
    bool lineOpen_ = false;  // the last line still lacks its CR LF
    bool offsetPrefixes_ = false;
    std::uint64_t blockOffset_ = kNoBlockOffset;
};

// Lines built in place at the end of an OutputLines text, for a statement that renders its
// members as it reads them: no line is copied on its way to the output. None of the lines is
// part of the list until commit(); when the builder goes away without it (an error while the
// members were read), the list is exactly as it was. Nothing else may use the list meanwhile.
class PendingLines {
public:
    explicit PendingLines(OutputLines& lines)
        : lines_(lines), start_(lines.buffer_.size()), lineWasOpen_(lines.lineOpen_) {}
    PendingLines(const PendingLines&) = delete;
    PendingLines& operator=(const PendingLines&) = delete;
    ~PendingLines() {
        if (!committed_) rollBack();
    }

    // Starts the next line, indented by tabs TABs, and returns the text to append it to. The
    // reference stays valid until the next call or commit().
    TextBuffer& newLine(std::size_t tabs = 0) {
        TextBuffer& text = lines_.buffer_;
        text.reserve(kLineStartRoom + tabs);
        text.setEnd(TextBuffer::writeTabs(startLine(text.end()), tabs));
        return text;
    }

    // The most room a line's start asks for: the break of the line before it and its offset
    // prefix. A statement reserves it for each of its lines, with their text, in one
    // ReservedLine of text() (a room check for all of them), and starts each line with the
    // startLine below, which checks nothing.
    static constexpr std::size_t kLineStartRoom =
        OutputLines::kLineBreak.size() + OutputLines::kLongestOffsetPrefix;
    TextBuffer& text() { return lines_.buffer_; }
    void startLine(ReservedLine& line) { line.setEnd(startLine(line.room(kLineStartRoom))); }

    // Makes every line started so far part of the list. Throws "Text exceeds memo capacity",
    // leaving the list as it was, when they do not fit. Inline: every statement ends with it.
    void commit() {
        // The bytes appended hold the break of the line that was open before (reserved with
        // it) and the text and breaks of the new lines but the last one's break, which is
        // reserved now.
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

private:
    // Starts the next line at at, the end of the text, in room for kLineStartRoom bytes.
    // Returns the new end.
    char* startLine(char* at) {
        if (lines_.lineOpen_) {
            std::memcpy(at, OutputLines::kLineBreak.data(), OutputLines::kLineBreak.size());
            at += OutputLines::kLineBreak.size();
        }
        if (lines_.offsetPrefixes_) at = lines_.writeOffsetPrefix(at);
        lines_.lineOpen_ = true;
        ++added_;
        return at;
    }

    void rollBack() {
        lines_.buffer_.truncate(start_);
        lines_.lineOpen_ = lineWasOpen_;
    }

    OutputLines& lines_;
    const std::size_t start_;
    const bool lineWasOpen_;
    std::size_t added_ = 0;
    bool committed_ = false;
};

}  // namespace korvel
