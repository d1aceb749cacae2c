#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace korvel {

// The bytes of the decoder's output while they are being built: a growing array of characters
// that, unlike std::string, can hand out room at its end without filling it first. A number is
// written straight into that room through a pointer and the end then moved to where it stops;
// appends are inline copies, so a short literal costs a store or two and no library call.
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return data_.get(); }
    std::string_view view() const { return {data_.get(), size_}; }

    void clear() { size_ = 0; }
    // Drops the bytes from size on; size must not exceed the current size.
    void truncate(std::size_t size) { size_ = size; }

    void append(std::string_view text) {
        reserve(text.size());
        appendInRoom(text);
    }
    void push_back(char c) {
        reserve(1);
        pushInRoom(c);
    }

    // Room for at least n bytes at the end, not filled: write into it, then call setEnd with
    // where the written bytes stop.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return data_.get() + size_;
    }
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

    // Room for n more bytes, for a run of the writes below, which do not check it again.
    void reserve(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
    }
    void appendInRoom(std::string_view text) {
        copy(data_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void pushInRoom(char c) { data_[size_++] = c; }
    char* end() { return data_.get() + size_; }

    // Writes n TABs at at and returns their end: the indent of a line. Up to 32, by two wide
    // stores with no loop, no library call and no branch on the length; they may run up to 32
    // bytes past at, which the slack allows (see kSlack).
    static char* writeTabs(char* at, std::size_t n) {
        static constexpr char kTabs[32] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                           '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                           '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                           '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
        if (n <= sizeof kTabs) {
            std::memcpy(at, kTabs, sizeof kTabs);
        } else {
            std::memset(at, '\t', n);
        }
        return at + n;
    }

    // Copies text to at, in room for it, and returns its end: the append above for a writer
    // that keeps its own pointer.
    static char* write(char* at, std::string_view text) {
        copy(at, text.data(), text.size());
        return at + text.size();
    }

    // Every allocation holds this many bytes past its capacity, so that a wide store which
    // starts within the room may run past the room's end by up to this much. What it leaves
    // there is overwritten by what follows, or lies beyond the end and is never handed on.
    static constexpr std::size_t kSlack = 64;

    void swap(TextBuffer& other) noexcept {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    // Copies n bytes. Up to 32, the lengths of names, indents and most texts, by two loads and
    // two stores of the widest word that fits, which overlap in the middle: no library call, no
    // loop, and only a branch or two on the length, which a literal's known length removes.
    static void copy(char* to, const char* from, std::size_t n) {
        if (n > 32) {
            std::memcpy(to, from, n);
            return;
        }
        if (n >= 16) return copyEnds<16>(to, from, n);
        if (n >= 8) return copyEnds<8>(to, from, n);
        if (n >= 4) return copyEnds<4>(to, from, n);
        // 1 to 3 bytes: the first, the middle and the last, which coincide where n is small.
        // Nothing at all for 0, where from may be null.
        if (n == 0) return;
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    // The first and the last Word bytes of n, with Word <= n <= 2 * Word.
    template <std::size_t Word>
    static void copyEnds(char* to, const char* from, std::size_t n) {
        char head[Word];
        char tail[Word];
        std::memcpy(head, from, Word);
        std::memcpy(tail, from + n - Word, Word);
        std::memcpy(to, head, Word);
        std::memcpy(to + n - Word, tail, Word);
    }

    // Makes room for n more bytes, at least doubling the capacity.
    void grow(std::size_t n) {
        std::size_t capacity = capacity_ < 256 ? 256 : capacity_ * 2;
        while (capacity - size_ < n) capacity *= 2;
        std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity + kSlack);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_.swap(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace korvel
