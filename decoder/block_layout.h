#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel {

// The parts of one block's bytes, for showing them apart: the 9-byte block header, then each
// member as the file lays it out (type word, size word, data by type code), composites first
// with their own 12 bytes and then each sub-member as a member of its own.
//
// This is a structural walk by type code, not a decode: the statement handlers take the kind
// of a sub-member from its place and read on from wherever a strange type code leaves them,
// so on a damaged block the two may part ways. The walk never reads past the bytes it is given.
struct BlockPart {
    enum class Kind : std::uint8_t {
        kHeader,     // code word, count word, flag byte
        kText,       // string (4) or identifier (7): L data bytes, 1 when L is 0 or 1
        kFloat,      // 6: 4 data bytes
        kComposite,  // vector (14), get (36), random (37), tag (49): 4 data bytes, then
                     // the sub-members, each a part of its own
        kOperator,   // 15 to 18: 4 data bytes
        kUnknown,    // any other type code: the walk cannot tell its size, so it takes the rest
    };
    Kind kind;
    std::uint64_t offset;  // from the start of the block, that is from its code byte
    std::uint64_t size;
    // The part is a sub-member of the composite before it.
    bool subMember = false;
};

// Walks the bytes of one block, from its code byte to its end. A part cut by the end of the
// bytes keeps what is there; bytes too few for a header give one short header part.
std::vector<BlockPart> blockLayout(std::string_view block);

}  // namespace korvel
