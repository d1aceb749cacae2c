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
        if (capacity_ - size_ < text.size()) grow(text.size());
        // Empty texts may have no data pointer; memcpy must not see a null one.
        if (!text.empty()) std::memcpy(data_.get() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void push_back(char c) {
        if (capacity_ == size_) grow(1);
        data_[size_++] = c;
    }

    // Room for at least n bytes at the end, not filled: write into it, then call setEnd with
    // where the written bytes stop.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return data_.get() + size_;
    }
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

    void swap(TextBuffer& other) noexcept {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    // Makes room for n more bytes, at least doubling the capacity.
    void grow(std::size_t n) {
        std::size_t capacity = capacity_ < 256 ? 256 : capacity_ * 2;
        while (capacity - size_ < n) capacity *= 2;
        std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_.swap(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace korvel
