/*
 * Splits the bytes of one block into consecutive parts that cover it without gaps or overlap. The
 * walk takes the header, then classes each member by its type byte, which settles its size and so
 * where the next one starts. The type codes of composites also set how many following parts are
 * marked as sub-members.
 */
#include "decoder/block_layout.h"

#include <algorithm>

#include "decoder/member_types.h"

namespace korvel {
namespace {

constexpr std::uint64_t kBlockHeaderSize = 9;
// The type word and the size word of a member.
constexpr std::uint64_t kMemberHeadSize = 8;
// Only the first byte of the size word is the length of a text.
constexpr std::uint64_t kLengthByte = 4;
constexpr std::uint64_t kFixedDataSize = 4;

// The sub-members a composite of the given type code has.
int subMembersOf(std::uint8_t type) {
    switch (type) {
        case kVectorType:
            return 3;
        case kGetType:
        case kRandomType:
        case kTagType:
            return 2;
        default:
            return 0;
    }
}

BlockPart::Kind kindOf(std::uint8_t type) {
    if (type == kStringType || type == kIdentifierType) return BlockPart::Kind::kText;
    if (type == kFloatType) return BlockPart::Kind::kFloat;
    if (subMembersOf(type) > 0) return BlockPart::Kind::kComposite;
    if (type >= kGreaterType && type <= kNotType) return BlockPart::Kind::kOperator;
    return BlockPart::Kind::kUnknown;
}

}  // namespace

std::vector<BlockPart> blockLayout(std::string_view block) {
    const auto size = static_cast<std::uint64_t>(block.size());
    std::vector<BlockPart> parts;
    parts.push_back({BlockPart::Kind::kHeader, 0, std::min(size, kBlockHeaderSize)});
    std::uint64_t at = parts.back().size;
    int subMembersLeft = 0;
    while (at < size) {
        const auto type = static_cast<std::uint8_t>(block[at]);
        const BlockPart::Kind kind = kindOf(type);
        std::uint64_t data = kFixedDataSize;
        if (kind == BlockPart::Kind::kText) {
            const std::uint64_t lengthAt = at + kLengthByte;
            // A length byte past the end counts as 0; the part is cut to the remaining bytes below
            // anyway.
            const std::uint64_t length =
                lengthAt < size ? static_cast<std::uint8_t>(block[lengthAt]) : 0;
            data = std::max<std::uint64_t>(length, 1);
        }
        // A text of length 5 takes 8 + 5 = 13 bytes, an empty one 9. An unknown member takes the
        // rest, which ends the walk.
        const std::uint64_t memberSize =
            kind == BlockPart::Kind::kUnknown ? size - at : kMemberHeadSize + data;
        parts.push_back({kind, at, std::min(memberSize, size - at), subMembersLeft > 0});
        // At least one byte is left here, so each part has a size above zero and the loop ends.
        at += parts.back().size;
        // Counted down before a composite sets its own count, so that it does not use up one of
        // its own sub-members.
        if (subMembersLeft > 0) --subMembersLeft;
        if (kind == BlockPart::Kind::kComposite) subMembersLeft = subMembersOf(type);
    }
    return parts;
}

}  // namespace korvel
