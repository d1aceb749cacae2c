#pragma once

#include <cstdint>
#include <string>

namespace korvel::testing {

// A slow, plainly exact rendering of the two number forms, used to check the fast ones. A float
// is mantissa * 2^exponent; its exact decimal expansion is written out in full with a big
// integer in base 10^9 and rounded by looking at its digits, so nothing here shares an idea,
// let alone code, with the 128-bit arithmetic of the real renderer.

// The whole-number text of the float with these bits.
std::string referenceWholeText(std::uint32_t bits);

// The three-decimal text of the float with these bits.
std::string referenceThreeDecimalText(std::uint32_t bits);

}  // namespace korvel::testing
