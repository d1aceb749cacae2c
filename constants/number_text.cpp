#include "constants/number_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// "00" to "99": two digits per division halves the divisions.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

// ".000" to ".999": the decimals of the three-decimal form, four bytes each.
struct PointDecimals {
    char text[1000][4];
    constexpr PointDecimals() : text{} {
        for (int i = 0; i < 1000; ++i) {
            text[i][0] = '.';
            text[i][1] = static_cast<char>('0' + i / 100);
            text[i][2] = static_cast<char>('0' + i / 10 % 10);
            text[i][3] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr PointDecimals kPointDecimals;

constexpr std::uint64_t kPowersOfTen[20] = {1ull,
                                            10ull,
                                            100ull,
                                            1000ull,
                                            10000ull,
                                            100000ull,
                                            1000000ull,
                                            10000000ull,
                                            100000000ull,
                                            1000000000ull,
                                            10000000000ull,
                                            100000000000ull,
                                            1000000000000ull,
                                            10000000000000ull,
                                            100000000000000ull,
                                            1000000000000000ull,
                                            10000000000000000ull,
                                            100000000000000000ull,
                                            1000000000000000000ull,
                                            10000000000000000000ull};

// The number of decimal digits of n below 10^8, 1 for 0: independent compares, which the
// processor makes side by side, so the wait is shorter than for a count from the bit width.
inline unsigned digitsBelow10To8(std::uint32_t n) {
    return 1u + (n >= 10u) + (n >= 100u) + (n >= 1000u) + (n >= 10000u) + (n >= 100000u) +
           (n >= 1000000u) + (n >= 10000000u);
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The eight digits of n below 10^8, leading zeros included, as the bytes of a word in memory
// order: the first digit is the lowest byte on a little-endian machine. Worked out in the lanes
// of one 64-bit word, without a table: the two halves of four digits go into 32-bit lanes, each
// is split into two pairs in 16-bit lanes (x / 100 as x * 10486 >> 20, exact below 10^4), and
// each pair into two digits in 8-bit lanes (x / 10 as x * 103 >> 10, exact below 100).
inline std::uint64_t eightDigits(std::uint32_t n) {
    std::uint64_t word;
    if constexpr (kLittleEndian) {
        // The first digits go into the low lanes.
        word = n / 10000 | std::uint64_t{n % 10000} << 32;
        const std::uint64_t hundreds = (word * 10486 >> 20) & 0x0000007F0000007Full;
        word = hundreds | (word - hundreds * 100) << 16;
        const std::uint64_t tens = (word * 103 >> 10) & 0x000F000F000F000Full;
        word = tens | (word - tens * 10) << 8;
    } else {
        word = std::uint64_t{n / 10000} << 32 | n % 10000;
        const std::uint64_t hundreds = (word * 10486 >> 20) & 0x0000007F0000007Full;
        word = hundreds << 16 | (word - hundreds * 100);
        const std::uint64_t tens = (word * 103 >> 10) & 0x000F000F000F000Full;
        word = tens << 8 | (word - tens * 10);
    }
    return word | 0x3030303030303030ull;  // '0' in every byte
}

// Writes n below 10^8 at out without leading zeros and returns the end: all eight digits are
// made at once, the leading zeros shifted out and one word stored, so there is no loop and no
// branch on the length. Stores 8 bytes whatever the length.
inline char* writeUpTo8Digits(std::uint32_t n, char* out) {
    const unsigned length = digitsBelow10To8(n);
    const unsigned dropped = 8 * (8 - length);
    std::uint64_t word = eightDigits(n);
    if constexpr (kLittleEndian)
        word >>= dropped;
    else
        word <<= dropped;
    std::memcpy(out, &word, 8);
    return out + length;
}

// Writes the decimal digits of n ending just before end, and returns where they begin: the
// rare numbers of 17 digits or more.
char* putDecimal(std::uint64_t n, char* end) {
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

// Writes n at out without leading zeros and returns the end.
inline char* writeDecimal(std::uint64_t n, char* out) {
    if (n < kPowersOfTen[8]) return writeUpTo8Digits(static_cast<std::uint32_t>(n), out);
    if (n < kPowersOfTen[16]) {
        out = writeUpTo8Digits(static_cast<std::uint32_t>(n / kPowersOfTen[8]), out);
        const std::uint64_t word = eightDigits(static_cast<std::uint32_t>(n % kPowersOfTen[8]));
        std::memcpy(out, &word, 8);
        return out + 8;
    }
    char text[24];
    char* const end = text + sizeof text;
    const char* begin = putDecimal(n, end);
    const auto length = static_cast<std::size_t>(end - begin);
    std::memcpy(out, begin, length);
    return out + length;
}

char* writeDecimal(u128 n, char* out) {
    char text[40];
    char* const end = text + sizeof text;
    const char* begin = putDecimal(n, end);
    const auto length = static_cast<std::size_t>(end - begin);
    std::memcpy(out, begin, length);
    return out + length;
}

// "-" when the sign bit is set, without a branch: the byte is always stored and kept only then.
inline char* writeSign(std::uint32_t bits, char* out) {
    *out = '-';
    return out + (bits >> 31);
}

// The ten-character form " 1.3E+0036": sign place, two significant digits rounded half away
// from zero, and a four-digit exponent.
char* writeExponentForm(const FloatParts& parts, char* out) {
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
    *out++ = parts.negative ? '-' : ' ';
    *out++ = static_cast<char>('0' + static_cast<int>(leading / 10));
    *out++ = '.';
    *out++ = static_cast<char>('0' + static_cast<int>(leading % 10));
    *out++ = 'E';
    *out++ = '+';
    for (int weight = 1000; weight > 0; weight /= 10)
        *out++ = static_cast<char>('0' + exponent / weight % 10);
    return out;
}

inline char* writeText(std::string_view text, char* out) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Writes "+Inf", "-Inf", "Nan" or the exponent form and returns the end, for the values that
// both forms write the same way; returns nullptr for every other value.
char* writeSpecial(const FloatParts& parts, char* out) {
    if (parts.nan) return writeText("Nan", out);
    if (parts.infinite) return writeText(parts.negative ? "-Inf" : "+Inf", out);
    if (atLeastTwoTo120(parts)) return writeExponentForm(parts, out);
    return nullptr;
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

// The mantissa and the right shift of a finite float below 2^23 (biased exponent below 150):
// value = mantissa / 2^shift, shift from 1 to 149. The shift is capped at 63, which changes no
// rounded result here: mantissa * 1000 is below 2^34, so from a shift of 35 on both forms
// round to 0 anyway, and the cap keeps the shifts below 64 bits without a branch.
struct SmallFloat {
    std::uint64_t mantissa;
    unsigned shift;
};

inline SmallFloat splitSmall(std::uint32_t bits, std::uint32_t biased) {
    const std::uint64_t fraction = bits & 0x7FFFFF;
    const std::uint64_t mantissa = biased != 0 ? (fraction | 0x800000) : fraction;
    const unsigned shift = biased != 0 ? 150 - biased : 149;
    return {mantissa, shift < 63 ? shift : 63};
}

// The forms of the floats from 2^23 on, and of infinities and NaN: rare in scripts, and kept
// out of line so that the common case needs no stack frame.
[[gnu::noinline]] char* writeLargeWholeText(float value, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    // Below 2^63 a whole number that fits 64 bits.
    if (biased < 150 + 40) {
        const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
        return writeDecimal(mantissa << (biased - 150), writeSign(bits, out));
    }
    const FloatParts parts = split(value);
    if (char* end = writeSpecial(parts, out)) return end;
    return writeDecimal(roundedMagnitude(parts, 1), writeSign(bits, out));
}

// From 2^23 on every float is a whole number: the decimals are all 0.
[[gnu::noinline]] char* writeLargeThreeDecimalText(float value, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    char* end;
    if (biased < 150 + 40) {
        const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
        end = writeDecimal(mantissa << (biased - 150), writeSign(bits, out));
    } else {
        const FloatParts parts = split(value);
        if (char* special = writeSpecial(parts, out)) return special;
        end =
            writeDecimal(static_cast<u128>(parts.mantissa) << parts.exponent, writeSign(bits, out));
    }
    std::memcpy(end, ".000", 4);
    return end + 4;
}

// The two forms, inlined into both the pointer and the string functions.
inline char* writeWhole(float value, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    // Most script floats are below 2^23, where the exponent is negative: test for that first.
    if (biased >= 150) [[unlikely]]
        return writeLargeWholeText(value, out);
    // Halves away from zero: add half of the last place, then cut. The result is at most 2^23,
    // so it has at most 7 digits.
    const SmallFloat small = splitSmall(bits, biased);
    const std::uint64_t magnitude =
        (small.mantissa + (std::uint64_t{1} << (small.shift - 1))) >> small.shift;
    return writeUpTo8Digits(static_cast<std::uint32_t>(magnitude), writeSign(bits, out));
}

inline char* writeThreeDecimal(float value, char* out) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    if (biased >= 150) [[unlikely]]
        return writeLargeThreeDecimalText(value, out);
    // The value in thousandths, halves away from zero, is below 2^34; its whole part is at most
    // 2^23, at most 7 digits.
    const SmallFloat small = splitSmall(bits, biased);
    const std::uint64_t thousandths =
        (small.mantissa * 1000 + (std::uint64_t{1} << (small.shift - 1))) >> small.shift;
    out = writeSign(bits, out);
    if (thousandths < kPowersOfTen[8]) {
        // Below 100,000 (nearly every script float) without dividing by 1000 first, which
        // would put a long multiply before the digits: the eight digits of the thousandths,
        // the leading zeros shifted out but one before the point, then the point and the last
        // three digits stored over the place where those stood.
        const unsigned digits =
            std::max(digitsBelow10To8(static_cast<std::uint32_t>(thousandths)), 4u);
        const std::uint64_t word = eightDigits(static_cast<std::uint32_t>(thousandths));
        if constexpr (kLittleEndian) {
            const std::uint64_t shown = word >> (8 * (8 - digits));
            std::memcpy(out, &shown, 8);
            const auto tail = static_cast<std::uint32_t>('.' | (word >> 40) << 8);
            std::memcpy(out + digits - 3, &tail, 4);
        } else {
            const std::uint64_t shown = word << (8 * (8 - digits));
            std::memcpy(out, &shown, 8);
            const auto tail =
                static_cast<std::uint32_t>(std::uint32_t{'.'} << 24 | (word & 0xFFFFFF));
            std::memcpy(out + digits - 3, &tail, 4);
        }
        return out + digits + 1;
    }
    const auto whole = static_cast<std::uint32_t>(thousandths / 1000);
    const auto decimals = static_cast<std::uint32_t>(thousandths - std::uint64_t{whole} * 1000);
    out = writeUpTo8Digits(whole, out);
    std::memcpy(out, kPointDecimals.text[decimals], 4);
    return out + 4;
}

}  // namespace

char* writeWholeText(float value, char* out) { return writeWhole(value, out); }

char* writeThreeDecimalText(float value, char* out) { return writeThreeDecimal(value, out); }

void appendWholeText(float value, std::string& out) {
    char text[kNumberTextRoom];
    const char* const end = writeWhole(value, text);
    out.append(text, static_cast<std::size_t>(end - text));
}

void appendThreeDecimalText(float value, std::string& out) {
    char text[kNumberTextRoom];
    const char* const end = writeThreeDecimal(value, text);
    out.append(text, static_cast<std::size_t>(end - text));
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
