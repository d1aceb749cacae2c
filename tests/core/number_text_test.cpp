// The two number forms, checked against a slow reference that writes out the exact decimal
// expansion of a float and rounds on its digits.

#include "constants/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/exact_decimal.h"

namespace korvel {
namespace {

using testing::referenceThreeDecimalText;
using testing::referenceWholeText;

void expectBothForms(std::uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    ASSERT_EQ(wholeText(value), referenceWholeText(bits)) << std::hex << "bits 0x" << bits;
    ASSERT_EQ(threeDecimalText(value), referenceThreeDecimalText(bits))
        << std::hex << "bits 0x" << bits;
}

struct NumberCase {
    std::uint32_t bits;
    const char* whole;
    const char* threeDecimals;
};

// Expected texts worked out by hand and by exact rational arithmetic outside this program.
const NumberCase kNumberCases[] = {
    {0x00000000, "0", "0.000"},
    {0x80000000, "-0", "-0.000"},  // negative zero keeps its sign
    {0x3D800000, "0", "0.063"},    // 0.0625: a tie at the third decimal goes away from zero
    {0xBD800000, "-0", "-0.063"},
    {0x40200000, "3", "2.500"},  // 2.5: halves away from zero, not to even
    {0xC0200000, "-3", "-2.500"},
    {0x3F000000, "1", "0.500"},
    {0x3EFFFFFF, "0", "0.500"},  // the float just below 0.5
    {0x3ECCCCCD, "0", "0.400"},
    {0xBECCCCCD, "-0", "-0.400"},
    {0x401F5C29, "2", "2.490"},
    {0x40490FD0, "3", "3.142"},  // nearest to 3.14159
    {0x42B40000, "90", "90.000"},
    {0xB9D1B717, "-0", "-0.000"},            // -0.0004
    {0x3F801062, "1", "1.000"},              // 1.0005 is stored as 1.00049996...: rounds down
    {0x3F803127, "1", "1.002"},              // 1.0015 is stored as 1.00150001...: rounds up
    {0x3B23D70A, "0", "0.002"},              // 0.0025 is stored just below it
    {0x4AFFFFFD, "8388607", "8388606.500"},  // a tie that ties-to-even would round down
    {0xCAFFFFFF, "-8388608", "-8388607.500"},
    {0x4B7FFFFF, "16777215", "16777215.000"},
    {0x49742400, "1000000", "1000000.000"},
    // Around 10^18 the whole part is written out exactly.
    {0x5D5E0B6B, "999999984306749440", "999999984306749440.000"},
    {0x5D5E0B6C, "1000000053026226176", "1000000053026226176.000"},
    {0x5F0AC723, "9999999980506447872", "9999999980506447872.000"},
    // Just below 2^120 the fixed notation still holds; from 2^120 on, the exponent form.
    {0x7B7FFFFF, "1329227916556753358639469466736394240",
     "1329227916556753358639469466736394240.000"},
    {0x7B800000, " 1.3E+0036", " 1.3E+0036"},
    {0xFB800000, "-1.3E+0036", "-1.3E+0036"},
    {0x7CEF4BFB, " 9.9E+0036", " 9.9E+0036"},
    {0x7CEFC73D, " 1.0E+0037", " 1.0E+0037"},  // 9.96E+36: the rounding carries into the exponent
    {0x7F7FFFFF, " 3.4E+0038", " 3.4E+0038"},  // the largest single
    {0xFF7FFFFF, "-3.4E+0038", "-3.4E+0038"},
    {0x7F800000, "+Inf", "+Inf"},
    {0xFF800000, "-Inf", "-Inf"},
    {0x7FC00000, "Nan", "Nan"},  // quiet NaNs of both signs
    {0xFFC00000, "Nan", "Nan"},
    {0x7F800001, "Nan", "Nan"},  // signalling NaNs of both signs
    {0xFF800001, "Nan", "Nan"},
    {0x7FFFFFFF, "Nan", "Nan"},
    {0x00000001, "0", "0.000"},  // the smallest subnormal
    {0x80000001, "-0", "-0.000"},
    {0x007FFFFF, "0", "0.000"},  // the largest subnormal
};

TEST(NumberText, KnownValues) {
    for (const NumberCase& c : kNumberCases) {
        const float value = std::bit_cast<float>(c.bits);
        EXPECT_EQ(wholeText(value), c.whole) << std::hex << "bits 0x" << c.bits;
        EXPECT_EQ(threeDecimalText(value), c.threeDecimals) << std::hex << "bits 0x" << c.bits;
        // The table also checks the reference itself.
        EXPECT_EQ(referenceWholeText(c.bits), c.whole) << std::hex << "bits 0x" << c.bits;
        EXPECT_EQ(referenceThreeDecimalText(c.bits), c.threeDecimals)
            << std::hex << "bits 0x" << c.bits;
    }
}

TEST(NumberText, AppendsToWhatIsThere) {
    std::string text = "x=";
    appendWholeText(2.5f, text);
    appendThreeDecimalText(-0.25f, text);
    EXPECT_EQ(text, "x=3-0.250");
}

// The pointer forms write the same text, return its end and stay within kNumberTextRoom, at
// every change in the number of digits (each power of ten and the floats either side of it,
// up to the exponent form) and at the longest texts.
TEST(NumberText, PointerFormsStayInTheirRoom) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.4999f,
                                 9.9995f,
                                 std::ldexp(1.0f, 120),
                                 std::nextafter(std::ldexp(1.0f, 120), 0.0f),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min()};
    for (float power = 1.0f; power < 1e38f; power *= 10.0f) {
        values.push_back(std::nextafter(power, 0.0f));
        values.push_back(power);
        values.push_back(std::nextafter(power, INFINITY));
    }
    constexpr char kGuard = '#';
    for (const float magnitude : values) {
        for (const float value : {magnitude, -magnitude}) {
            for (const bool whole : {true, false}) {
                char room[kNumberTextRoom + 2];
                std::memset(room, kGuard, sizeof room);
                char* const end = whole ? writeWholeText(value, room + 1)
                                        : writeThreeDecimalText(value, room + 1);
                const std::string expected =
                    whole ? referenceWholeText(std::bit_cast<std::uint32_t>(value))
                          : referenceThreeDecimalText(std::bit_cast<std::uint32_t>(value));
                EXPECT_EQ(std::string(room + 1, end), expected) << value;
                EXPECT_EQ(room[0], kGuard) << value;
                EXPECT_EQ(room[sizeof room - 1], kGuard) << value;
            }
        }
    }
}

// Every sixteenth up to 2^16, both signs: all halves for the whole form and all ties at the
// third decimal (the odd sixteenths) for the three-decimal form.
TEST(NumberText, EverySixteenthMatchesReference) {
    for (std::uint32_t sixteenths = 0; sixteenths < (1u << 20); ++sixteenths) {
        const float value = static_cast<float>(sixteenths) / 16.0f;
        expectBothForms(std::bit_cast<std::uint32_t>(value));
        expectBothForms(std::bit_cast<std::uint32_t>(-value));
    }
}

// The floats closest to each place where a cut to a whole number changes, both signs: the whole
// numbers of the form that are multiples of 10^4 and their halves (where the upper four of eight
// digits change), and the whole numbers less 0.0005 (where the whole part of the three-decimal
// form changes), over every magnitude below 2^23.
void expectFloatsAround(double place) {
    float value = static_cast<float>(place);
    for (int i = 0; i < 4; ++i) value = std::nextafter(value, 0.0f);
    for (int i = 0; i < 9; ++i, value = std::nextafter(value, INFINITY)) {
        expectBothForms(std::bit_cast<std::uint32_t>(value));
        expectBothForms(std::bit_cast<std::uint32_t>(-value));
    }
}

TEST(NumberText, FloatsAroundEveryCutMatchReference) {
    for (double high = 1; high * 10000 <= 0x1p23; ++high) {
        expectFloatsAround(high * 10000 - 0.5);
        expectFloatsAround(high * 10000);
    }
    for (double whole = 1; whole <= 0x1p23;
         whole = whole < 20000 ? whole + 1 : std::ceil(whole * 1.001))
        expectFloatsAround(whole - 0.0005);
}

// Random bit patterns with a fixed seed: half over all 2^32 patterns, half with exponents
// where the fraction decides the digits or the form changes (2^-12 to 2^33, and 2^112 up).
TEST(NumberText, RandomBitPatternsMatchReference) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> middle(127 - 12, 127 + 33);
    std::uniform_int_distribution<int> top(127 + 112, 255);
    for (int i = 0; i < 2000000; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(random());
        if (i % 4 == 1)
            bits = (bits & 0x807FFFFF) | static_cast<std::uint32_t>(middle(random)) << 23;
        if (i % 4 == 3) bits = (bits & 0x807FFFFF) | static_cast<std::uint32_t>(top(random)) << 23;
        expectBothForms(bits);
    }
}

}  // namespace
}  // namespace korvel
