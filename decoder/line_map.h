#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace korvel {

// Where each line of a decode came from in the compiled script: for every line, the offset of
// the statement code byte of the block that added it; for every unknown statement code, its
// own offset and the line its report went onto; for a decode that ended in an error, where.
// The decoder fills it only when a front end hands one over, so a decode without it pays
// nothing. Line numbers count from 0 in the order the lines were added (the first comment line
// is line 0); offsets count bytes from the start of the file.
class LineMap {
public:
    // The block offset of a line that no block added: the comment lines at the top.
    static constexpr std::uint64_t kNoBlock = ~std::uint64_t{0};

    // A block that added lines: the offset of its code byte and the first of its lines. Its
    // lines run up to the next block's first line, or to the last line.
    struct Block {
        std::uint64_t offset;
        std::size_t firstLine;
    };
    // A byte read as a statement code the format does not know; its report is on line.
    struct UnknownCode {
        std::uint64_t offset;
        std::size_t line;
        std::uint8_t code;
    };
    // Where a decode that ended in "Read beyond end of file" stopped. blockOffset is the code
    // byte of the block that was cut, or empty when the file ended inside its 8-byte header;
    // fileEnd is the offset at which the read failed, the length of the file.
    struct Failure {
        std::optional<std::uint64_t> blockOffset;
        std::uint64_t fileEnd;
    };

    void clear();

    // Filled by the decoder, in file order.
    void addBlock(std::uint64_t offset, std::size_t firstLine) {
        blocks_.push_back(pack(offset, firstLine, blocks_.size(), blockHighs_));
    }
    void addUnknownCode(std::uint64_t offset, std::size_t line, std::uint8_t code) {
        unknownCodes_.push_back(pack(offset, line, unknownCodes_.size(), unknownHighs_));
        unknownCodeValues_.push_back(code);
    }
    void setFailure(const Failure& failure) { failure_ = failure; }
    // The offset just past the last byte the decode read: the length of the file after a
    // complete decode.
    void setEnd(std::uint64_t end) { end_ = end; }

    // The entries, read as lists: blocks().size(), blocks()[i], blocks().back(), a range for.
    template <typename Entry, Entry (LineMap::*Get)(std::size_t) const>
    class List {
    public:
        class Iterator {
        public:
            Iterator(const LineMap& map, std::size_t index) : map_(&map), index_(index) {}
            Entry operator*() const { return (map_->*Get)(index_); }
            Iterator& operator++() {
                ++index_;
                return *this;
            }
            bool operator==(const Iterator& other) const { return index_ == other.index_; }

        private:
            const LineMap* map_;
            std::size_t index_;
        };
        List(const LineMap& map, std::size_t size) : map_(map), size_(size) {}
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        Entry operator[](std::size_t index) const { return (map_.*Get)(index); }
        Entry back() const { return (map_.*Get)(size_ - 1); }
        Iterator begin() const { return {map_, 0}; }
        Iterator end() const { return {map_, size_}; }

    private:
        const LineMap& map_;
        std::size_t size_;
    };

    Block block(std::size_t index) const;
    UnknownCode unknownCode(std::size_t index) const;
    List<Block, &LineMap::block> blocks() const { return {*this, blocks_.size()}; }
    List<UnknownCode, &LineMap::unknownCode> unknownCodes() const {
        return {*this, unknownCodes_.size()};
    }
    const std::optional<Failure>& failure() const { return failure_; }
    std::uint64_t end() const { return end_; }

    // The block offset of a line, kNoBlock for the comment lines and for lines past the last.
    std::uint64_t blockOffsetOfLine(std::size_t line) const;
    // The index in blocks() of the block that added line, or empty.
    std::optional<std::size_t> blockIndexOfLine(std::size_t line) const;
    // The offset just past the bytes of block index: the next block's or unknown code's
    // offset, or end().
    std::uint64_t blockEnd(std::size_t index) const;
    // The line a byte of the file belongs to: the first line of the block that holds it, the
    // line of the report of an unknown code, the first line for the 8 bytes of the file header;
    // empty for a byte the decode never took into a line (a cut block's bytes, or past the end).
    std::optional<std::size_t> lineOfByte(std::uint64_t offset) const;

private:
    // An entry as held: 8 bytes, as a map has an entry for nearly every line. The low 32 bits
    // of the offset are kept with the entry; the high bits change at most once every 4 GiB of
    // script and are kept apart, as the first entry index from which they hold. Line numbers fit
    // 32 bits, as the text a window can hold has far fewer lines. A deque grows without copying
    // what it holds, so the map costs one write per entry.
    struct Packed {
        std::uint32_t offsetLow;
        std::uint32_t line;
    };
    struct HighBits {
        std::size_t firstIndex;
        std::uint32_t high;
    };
    static Packed pack(std::uint64_t offset, std::size_t line, std::size_t index,
                       std::vector<HighBits>& highs) {
        const auto high = static_cast<std::uint32_t>(offset >> 32);
        if (high != (highs.empty() ? 0 : highs.back().high)) highs.push_back({index, high});
        return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(line)};
    }
    static std::uint64_t unpack(const Packed& entry, std::size_t index,
                                const std::vector<HighBits>& highs);

    std::deque<Packed> blocks_;
    std::vector<HighBits> blockHighs_;
    std::deque<Packed> unknownCodes_;
    std::vector<HighBits> unknownHighs_;
    std::deque<std::uint8_t> unknownCodeValues_;
    std::optional<Failure> failure_;
    std::uint64_t end_ = 0;
};

}  // namespace korvel
