#include "decoder/line_map.h"

#include <algorithm>

namespace korvel {
namespace {

constexpr std::uint64_t kFileHeaderSize = 8;

}  // namespace

void LineMap::clear() {
    blocks_.clear();
    unknownCodes_.clear();
    failure_.reset();
    end_ = 0;
}

std::optional<std::size_t> LineMap::blockIndexOfLine(std::size_t line) const {
    // The last block whose first line is at or before line.
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), line,
        [](std::size_t wanted, const Block& block) { return wanted < block.firstLine; });
    if (after == blocks_.begin()) return std::nullopt;
    return static_cast<std::size_t>(after - blocks_.begin() - 1);
}

std::uint64_t LineMap::blockOffsetOfLine(std::size_t line) const {
    const std::optional<std::size_t> index = blockIndexOfLine(line);
    return index ? blocks_[*index].offset : kNoBlock;
}

std::uint64_t LineMap::blockEnd(std::size_t index) const {
    const std::uint64_t offset = blocks_[index].offset;
    std::uint64_t end = index + 1 < blocks_.size() ? blocks_[index + 1].offset : end_;
    // An unknown code between this block and the next one ends it.
    const auto unknown = std::upper_bound(
        unknownCodes_.begin(), unknownCodes_.end(), offset,
        [](std::uint64_t wanted, const UnknownCode& code) { return wanted < code.offset; });
    if (unknown != unknownCodes_.end()) end = std::min(end, unknown->offset);
    // A cut block that follows ends it too: its bytes were read but added no line.
    if (failure_ && failure_->blockOffset && *failure_->blockOffset > offset)
        end = std::min(end, *failure_->blockOffset);
    return end;
}

std::optional<std::size_t> LineMap::lineOfByte(std::uint64_t offset) const {
    if (offset < kFileHeaderSize) return offset < end_ ? std::optional<std::size_t>(0) : std::nullopt;
    const auto unknown = std::lower_bound(
        unknownCodes_.begin(), unknownCodes_.end(), offset,
        [](const UnknownCode& code, std::uint64_t wanted) { return code.offset < wanted; });
    if (unknown != unknownCodes_.end() && unknown->offset == offset) return unknown->line;
    const auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), offset,
        [](std::uint64_t wanted, const Block& block) { return wanted < block.offset; });
    if (after == blocks_.begin()) return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(after - blocks_.begin() - 1);
    if (offset >= blockEnd(index)) return std::nullopt;
    return blocks_[index].firstLine;
}

}  // namespace korvel
