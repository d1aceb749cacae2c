#include "constants/number_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
// "00" to "99": two digits per division halves the divisions.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

inline char* putDecimal(std::uint64_t n, char* end) {
    while (n >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * n, 2);
        return end;
    }
    *--end = static_cast<char>('0' + n);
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
    out.append(begin, static_cast<std::size_t>(end - begin));  // the pointer-pair overload is slow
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

// The three-decimal form of a finite value below 2^23, given by its float bits: the common case,
// kept to straight-line integer work. The value in thousandths is below 2^34.
inline void appendSmallThreeDecimal(std::uint32_t bits, std::uint32_t biased, std::string& out) {
    const std::uint64_t fraction = bits & 0x7FFFFF;
    const std::uint64_t mantissa = biased != 0 ? (fraction | 0x800000) : fraction;
    const unsigned shift = biased != 0 ? 150 - biased : 149;  // 1 to 149
    // Halves away from zero: add half of the last place, then cut. From a shift of 35 on the
    // value is below half a thousandth.
    const std::uint64_t thousandths =
        shift < 35 ? (mantissa * 1000 + (std::uint64_t{1} << (shift - 1))) >> shift : 0;
    const auto whole = static_cast<std::uint32_t>(thousandths / 1000);
    const auto decimals = static_cast<std::uint32_t>(thousandths - std::uint64_t{whole} * 1000);
    // Written back to front: the decimals, the point, the whole part, the sign.
    char text[16];
    char* const end = text + sizeof text;
    end[-3] = static_cast<char>('0' + decimals / 100);
    std::memcpy(end - 2, kDigitPairs + 2 * (decimals % 100), 2);
    end[-4] = '.';
    char* begin = putDecimal(std::uint64_t{whole}, end - 4);
    if (bits >> 31) *--begin = '-';
    out.append(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

void appendWholeText(float value, std::string& out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    // Below 2^63 the rounded magnitude fits 64 bits: the common case, without 128-bit work.
    if (biased < 150 + 40) {
        const std::uint64_t fraction = bits & 0x7FFFFF;
        const std::uint64_t mantissa = biased != 0 ? (fraction | 0x800000) : fraction;
        std::uint64_t magnitude;
        if (biased >= 150) {
            magnitude = mantissa << (biased - 150);
        } else {
            // Halves away from zero; from a shift of 25 on the value is below a half.
            const unsigned shift = biased != 0 ? 150 - biased : 149;
            magnitude = shift < 25 ? (mantissa + (std::uint64_t{1} << (shift - 1))) >> shift : 0;
        }
        char text[24];
        char* const end = text + sizeof text;
        char* begin = putDecimal(magnitude, end);
        if (bits >> 31) *--begin = '-';
        out.append(begin, static_cast<std::size_t>(end - begin));
        return;
    }
    const FloatParts parts = split(value);
    if (appendSpecial(parts, out)) return;
    appendSignedDecimal(parts.negative, roundedMagnitude(parts, 1), out);
}

void appendThreeDecimalText(float value, std::string& out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    // Most script floats are below 2^23, where the exponent is negative: test for that first.
    if (biased < 150) return appendSmallThreeDecimal(bits, biased, out);
    if (biased < 150 + 40) {
        // A whole number below 2^63: the decimals are all 0.
        char text[32];
        char* const end = text + sizeof text;
        std::memcpy(end - 4, ".000", 4);
        char* begin = putDecimal((std::uint64_t{bits & 0x7FFFFF} | 0x800000) << (biased - 150),
                                 end - 4);
        if (bits >> 31) *--begin = '-';
        out.append(begin, static_cast<std::size_t>(end - begin));
        return;
    }
    const FloatParts parts = split(value);
    if (appendSpecial(parts, out)) return;
    // From 2^23 on every float is a whole number: the decimals are all 0.
    appendSignedDecimal(parts.negative, static_cast<u128>(parts.mantissa) << parts.exponent, out);
    out.append(".000");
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
