// Fuzz target: both number forms on arbitrary 32-bit patterns, checked digit for digit against
// the slow exact reference. The input is read as consecutive 32-bit patterns, least significant
// byte first; a short tail is padded with zero bytes. Each pattern also yields a value near a
// rounding tie (below). Any difference aborts with both texts.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "constants/constants_table.h"
#include "constants/number_text.h"
#include "tests/support/exact_decimal.h"

namespace {

[[noreturn]] void mismatch(const char* form, std::uint32_t bits, const std::string& expected,
                           const std::string& actual) {
    std::fprintf(stderr, "%s of bits 0x%08X: expected \"%s\", got \"%s\"\n", form,
                 static_cast<unsigned>(bits), expected.c_str(), actual.c_str());
    std::abort();
}

void check(std::uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    const std::string whole = korvel::testing::referenceWholeText(bits);
    const std::string threeDecimal = korvel::testing::referenceThreeDecimalText(bits);

    if (korvel::wholeText(value) != whole) {
        mismatch("whole-number text", bits, whole, korvel::wholeText(value));
    }
    if (korvel::threeDecimalText(value) != threeDecimal) {
        mismatch("three-decimal text", bits, threeDecimal, korvel::threeDecimalText(value));
    }

    // The appending forms keep what the text held before.
    std::string appended = "x";
    korvel::appendWholeText(value, appended);
    korvel::appendThreeDecimalText(value, appended);
    if (appended != "x" + whole + threeDecimal) {
        mismatch("appended texts", bits, "x" + whole + threeDecimal, appended);
    }

    // With no constants, a constant name is the whole-number text.
    static const korvel::ConstantsTable noConstants;
    std::string name = "stale";
    noConstants.ConstantName(value, name);
    if (name != whole) mismatch("constant name with no constants", bits, whole, name);
}

// Ties are where rounding goes wrong, and random bits almost never land on one. A pattern also
// gives n / 2^k, exactly, from its low 20 bits and the next 3: with k = 1 these are the halves
// of whole numbers, with k = 4 + (trailing zero bits of n) the halves of thousandths.
std::uint32_t nearTie(std::uint32_t bits) {
    const float magnitude =
        std::ldexp(static_cast<float>(bits & 0xFFFFF), -static_cast<int>((bits >> 20) & 7));
    return std::bit_cast<std::uint32_t>(magnitude) | (bits & 0x80000000u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at == 0 || at < size; at += 4) {
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        if (at < size) std::memcpy(bytes, data + at, size - at < 4 ? size - at : 4);
        const std::uint32_t bits =
            static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        check(bits);
        check(nearTie(bits));
    }
    return 0;
}
