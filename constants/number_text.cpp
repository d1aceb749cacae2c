#include "constants/number_text.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace korvel {
namespace {

using u128 = unsigned __int128;

// A float split into its parts: value = (-1)^negative * mantissa * 2^exponent, exactly.
struct FloatParts {
    bool negative;
    bool infinite;
    bool nan;
    std::uint32_t mantissa;  // below 2^24
    int exponent;            // -149 to 104
};

FloatParts split(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0xFF) return {negative, fraction == 0, fraction != 0, 0, 0};
    if (biased == 0) return {negative, false, false, fraction, -149};
    return {negative, false, false, fraction | 0x800000u, static_cast<int>(biased) - 150};
}

// 2^120: from here on both forms switch to the exponent form.
constexpr int kExponentFormBits = 120;

bool atLeastTwoTo120(const FloatParts& parts) {
    // mantissa * 2^exponent >= 2^120, with the mantissa normalised below 2^24. bit_width is
    // unsigned with some standard libraries: made signed before the exponent, which may be
    // negative, is added.
    const int topBit = static_cast<int>(std::bit_width(parts.mantissa)) - 1;
    return parts.mantissa != 0 && topBit + parts.exponent >= kExponentFormBits;
}

// Writes the decimal digits of n ending just before end, and returns where they begin. Digits
// go back to front into a small buffer so that the text is appended in one piece.
char* putDecimal(std::uint64_t n, char* end) {
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return end;
}

char* putDecimal(u128 n, char* end) {
    // 128-bit division is a library call: only the digits above 64 bits take it.
    while (n > UINT64_MAX) {
        *--end = static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    }
    return putDecimal(static_cast<std::uint64_t>(n), end);
}

// A sign, when negative, and the digits of magnitude.
void appendSignedDecimal(bool negative, u128 magnitude, std::string& out) {
    char text[48];
    char* const end = text + sizeof text;
    char* begin = putDecimal(magnitude, end);
    if (negative) *--begin = '-';
    out.append(begin, end);
}

// The ten-character form " 1.3E+0036": sign place, two significant digits rounded half away
// from zero, and a four-digit exponent.
void appendExponentForm(const FloatParts& parts, std::string& out) {
    const u128 value = static_cast<u128>(parts.mantissa) << parts.exponent;
    u128 scale = 1;  // 10^(digits - 2), the weight of the second significant digit
    int exponent = 1;
    while (value / scale >= 100) {
        scale *= 10;
        ++exponent;
    }
    u128 leading = value / scale;
    if ((value % scale) * 2 >= scale) ++leading;
    if (leading == 100) {
        leading = 10;
        ++exponent;
    }
    out.push_back(parts.negative ? '-' : ' ');
    out.push_back(static_cast<char>('0' + static_cast<int>(leading / 10)));
    out.push_back('.');
    out.push_back(static_cast<char>('0' + static_cast<int>(leading % 10)));
    out.append("E+");
    for (int weight = 1000; weight > 0; weight /= 10)
        out.push_back(static_cast<char>('0' + exponent / weight % 10));
}

// Appends "+Inf", "-Inf", "Nan" or the exponent form and returns true, for the values that
// both forms write the same way.
bool appendSpecial(const FloatParts& parts, std::string& out) {
    if (parts.nan) {
        out.append("Nan");
        return true;
    }
    if (parts.infinite) {
        out.append(parts.negative ? "-Inf" : "+Inf");
        return true;
    }
    if (atLeastTwoTo120(parts)) {
        appendExponentForm(parts, out);
        return true;
    }
    return false;
}

// The magnitude mantissa * 2^exponent * factor, rounded to a whole number, halves away from
// zero. Only called below 2^120, where the result fits 128 bits; factor is 1 or 1000.
u128 roundedMagnitude(const FloatParts& parts, std::uint32_t factor) {
    const u128 scaled = static_cast<u128>(parts.mantissa) * factor;
    if (parts.exponent >= 0) return scaled << parts.exponent;
    const int shift = -parts.exponent;
    if (shift >= 64) return 0;  // scaled is below 2^34, so the value is below a half
    return (scaled + (static_cast<u128>(1) << (shift - 1))) >> shift;
}

// The same for a value below 2^24 (a negative exponent) and factor at most 1000, in 64 bits:
// the scaled mantissa is below 2^34, so adding the half below the cut cannot overflow.
std::uint64_t roundedFraction(const FloatParts& parts, std::uint32_t factor) {
    const std::uint64_t scaled = static_cast<std::uint64_t>(parts.mantissa) * factor;
    const int shift = -parts.exponent;
    if (shift >= 63) return 0;  // scaled is below 2^34, so the value is below a half
    return (scaled + (std::uint64_t{1} << (shift - 1))) >> shift;
}

}  // namespace

void appendWholeText(float value, std::string& out) {
    const FloatParts parts = split(value);
    if (appendSpecial(parts, out)) return;
    appendSignedDecimal(parts.negative, roundedMagnitude(parts, 1), out);
}

void appendThreeDecimalText(float value, std::string& out) {
    const FloatParts parts = split(value);
    if (appendSpecial(parts, out)) return;
    if (parts.exponent >= 0) {
        // A whole number: the decimals are all 0, and the magnitude times 1000 might not fit.
        appendSignedDecimal(parts.negative, static_cast<u128>(parts.mantissa) << parts.exponent,
                            out);
        out.append(".000");
        return;
    }
    // Below 2^24 here, so the value in thousandths is below 2^34, and the whole part below 2^24.
    const std::uint64_t thousandths = roundedFraction(parts, 1000);
    const auto whole = static_cast<std::uint32_t>(thousandths / 1000);
    const auto decimals = static_cast<std::uint32_t>(thousandths % 1000);
    char text[16];
    char* next = text;
    if (parts.negative) *next++ = '-';
    next = std::to_chars(next, text + sizeof text, whole).ptr;  // locale-free, digits only
    next[0] = '.';
    next[1] = static_cast<char>('0' + decimals / 100);
    next[2] = static_cast<char>('0' + decimals / 10 % 10);
    next[3] = static_cast<char>('0' + decimals % 10);
    out.append(text, next + 4);
}

std::string wholeText(float value) {
    std::string text;
    appendWholeText(value, text);
    return text;
}

std::string threeDecimalText(float value) {
    std::string text;
    appendThreeDecimalText(value, text);
    return text;
}

}  // namespace korvel
