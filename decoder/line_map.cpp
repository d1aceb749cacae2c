#include "decoder/line_map.h"

#include <algorithm>
#include <iterator>

namespace korvel {
namespace {

constexpr std::uint64_t kFileHeaderSize = 8;

}  // namespace

void LineMap::clear() {
    blocks_.clear();
    blockHighs_.clear();
    unknownCodes_.clear();
    unknownHighs_.clear();
    unknownCodeValues_.clear();
    failure_.reset();
    end_ = 0;
}

std::uint64_t LineMap::unpack(const Packed& entry, std::size_t index,
                              const std::vector<HighBits>& highs) {
    std::uint64_t high = 0;
    // The last change of the high bits at or before index; there is none below 4 GiB.
    const auto after = std::upper_bound(
        highs.begin(), highs.end(), index,
        [](std::size_t wanted, const HighBits& bits) { return wanted < bits.firstIndex; });
    if (after != highs.begin()) high = std::prev(after)->high;
    return high << 32 | entry.offsetLow;
}

LineMap::Block LineMap::block(std::size_t index) const {
    return {unpack(blocks_[index], index, blockHighs_), blocks_[index].line};
}

LineMap::UnknownCode LineMap::unknownCode(std::size_t index) const {
    return {unpack(unknownCodes_[index], index, unknownHighs_), unknownCodes_[index].line,
            unknownCodeValues_[index]};
}

std::optional<std::size_t> LineMap::blockIndexOfLine(std::size_t line) const {
    // The last block whose first line is at or before line.
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), line,
        [](std::size_t wanted, const Packed& block) { return wanted < block.line; });
    if (after == blocks_.begin()) return std::nullopt;
    return static_cast<std::size_t>(after - blocks_.begin() - 1);
}

namespace {

// The first index in [0, count) whose offset is above offset (upper) or at or above it (lower),
// for entries in file order.
template <typename OffsetAt>
std::size_t firstIndexPast(std::size_t count, std::uint64_t offset, bool orEqual,
                           OffsetAt offsetAt) {
    std::size_t low = 0, high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::uint64_t at = offsetAt(middle);
        if (at > offset || (orEqual && at == offset))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

}  // namespace

std::uint64_t LineMap::blockOffsetOfLine(std::size_t line) const {
    const std::optional<std::size_t> index = blockIndexOfLine(line);
    return index ? block(*index).offset : kNoBlock;
}

std::uint64_t LineMap::blockEnd(std::size_t index) const {
    const std::uint64_t offset = block(index).offset;
    std::uint64_t end = index + 1 < blocks_.size() ? block(index + 1).offset : end_;
    // An unknown code between this block and the next one ends it.
    const std::size_t unknown =
        firstIndexPast(unknownCodes_.size(), offset, false,
                       [this](std::size_t i) { return unknownCode(i).offset; });
    if (unknown < unknownCodes_.size()) end = std::min(end, unknownCode(unknown).offset);
    // A cut block that follows ends it too: its bytes were read but added no line.
    if (failure_ && failure_->blockOffset && *failure_->blockOffset > offset)
        end = std::min(end, *failure_->blockOffset);
    return end;
}

std::optional<std::size_t> LineMap::lineOfByte(std::uint64_t offset) const {
    if (offset < kFileHeaderSize) return offset < end_ ? std::optional<std::size_t>(0) : std::nullopt;
    const std::size_t unknown =
        firstIndexPast(unknownCodes_.size(), offset, true,
                       [this](std::size_t i) { return unknownCode(i).offset; });
    if (unknown < unknownCodes_.size() && unknownCode(unknown).offset == offset)
        return unknownCode(unknown).line;
    const std::size_t after = firstIndexPast(blocks_.size(), offset, false,
                                             [this](std::size_t i) { return block(i).offset; });
    if (after == 0) return std::nullopt;
    if (offset >= blockEnd(after - 1)) return std::nullopt;
    return block(after - 1).firstLine;
}

}  // namespace korvel
