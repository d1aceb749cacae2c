#pragma once

#include <cstdint>

namespace korvel {

// The type codes of members: the first byte of a member's type word says how its data is read.
// 15 to 18 are the operators of an if condition; every other code is read by no member reader.
enum MemberTypeCode : std::uint8_t {
    kStringType = 4,
    kFloatType = 6,
    kIdentifierType = 7,
    kVectorType = 14,
    kGreaterType = 15,
    kLessType = 16,
    kEqualType = 17,
    kNotType = 18,
    kGetType = 36,
    kRandomType = 37,
    kTagType = 49,
};

}  // namespace korvel
