#include "constants/number_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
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

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// "0000" to "9999", four bytes each: the digits of a number below 10^8 are two loads from it.
// 40,000 bytes, of which the floats of a script touch the first few thousand entries.
struct FourDigits {
    char text[10000][4];
    constexpr FourDigits() : text{} {
        for (int i = 0; i < 10000; ++i) {
            text[i][0] = static_cast<char>('0' + i / 1000);
            text[i][1] = static_cast<char>('0' + i / 100 % 10);
            text[i][2] = static_cast<char>('0' + i / 10 % 10);
            text[i][3] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr FourDigits kFourDigits;

inline std::uint32_t fourDigits(std::uint32_t n) {
    std::uint32_t word;
    std::memcpy(&word, kFourDigits.text[n], 4);
    return word;
}

// The eight digits of n below 10^8, leading zeros included, as the bytes of a word in memory
// order: one multiply splits n into two halves of four digits, each looked up in the table.
inline std::uint64_t eightDigits(std::uint32_t n) {
    const std::uint32_t high = n / 10000;
    const std::uint32_t low = n - high * 10000;
    if constexpr (kLittleEndian)
        return fourDigits(high) | std::uint64_t{fourDigits(low)} << 32;
    else
        return std::uint64_t{fourDigits(high)} << 32 | fourDigits(low);
}

// How many of the eight digits in word are leading zeros, from 0 to 7 (the last digit is kept
// for 0). Read off the digits themselves: the low four bits of a digit's byte are 0 only for
// "0", so the first byte with any of them set is the first significant digit. No branch on the
// length, which the processor could not guess for floats in random order.
inline unsigned leadingZeroDigits(std::uint64_t word) {
    const std::uint64_t nonZero = word & 0x0F0F0F0F0F0F0F0Full;
    if constexpr (kLittleEndian)
        return static_cast<unsigned>(std::countr_zero(nonZero | std::uint64_t{1} << 56)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(nonZero | 1u)) / 8;
}

// Writes n below 10^8 at out without leading zeros and returns the end: all eight digits are
// made at once, the leading zeros shifted out and one word stored, so there is no loop and no
// branch on the length. Stores 8 bytes whatever the length.
inline char* writeUpTo8Digits(std::uint32_t n, char* out) {
    std::uint64_t word = eightDigits(n);
    const unsigned zeros = leadingZeroDigits(word);
    if constexpr (kLittleEndian)
        word >>= 8 * zeros;
    else
        word <<= 8 * zeros;
    std::memcpy(out, &word, 8);
    return out + (8 - zeros);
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

// Below 2^23, where nearly every script float is, the two forms round in double precision.
// There every step is exact, so the result is the exactly rounded one, in any rounding mode:
// - a float has 24 significant bits, 1000 has 7 (125 times 8), so the value times 1000 has at
//   most 31 and is exact;
// - adding 0.5 to a value v of at least 0.5 (a float or a float times 1000) is exact: v and 0.5
//   are both whole multiples of the smaller of v's lowest bit and 0.5, and the sum, below 2^34,
//   spans at most 35 bits from that unit up, well within the 53 of a double;
// - a value v below 0.5 gives a sum below 1, and so 0, as it must: v is at least one unit of its
//   lowest bit below 0.5, so the exact sum is at least that unit below 1; from a unit of 2^-53
//   on the sum is exact, and below it v is under 2^-22, far from changing the sum's whole part.
// The conversion back cuts towards zero, which on the positive sum is the rounding halves away
// from zero. Nothing here branches on the value: floats in random order would have the
// processor guess wrong again and again.
inline bool belowTwoTo23(float value) {
    return std::fabs(value) < 0x1p23f;  // false for NaN too
}

// The two forms, inlined into both the pointer and the string functions.
inline char* writeWhole(float value, char* out) {
    if (!belowTwoTo23(value)) [[unlikely]]
        return writeLargeWholeText(value, out);
    // At most 2^23, so at most 7 digits.
    const double magnitude = std::fabs(static_cast<double>(value));
    const auto rounded = static_cast<std::uint32_t>(static_cast<std::int32_t>(magnitude + 0.5));
    return writeUpTo8Digits(rounded, writeSign(std::bit_cast<std::uint32_t>(value), out));
}

inline char* writeThreeDecimal(float value, char* out) {
    if (!belowTwoTo23(value)) [[unlikely]]
        return writeLargeThreeDecimalText(value, out);
    // The value in thousandths is below 2^33; its whole part is at most 2^23, at most 7 digits.
    const double magnitude = std::fabs(static_cast<double>(value));
    const auto thousandths =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(magnitude * 1000 + 0.5));
    const auto whole = static_cast<std::uint32_t>(thousandths / 1000);
    const auto decimals = static_cast<std::uint32_t>(thousandths - std::uint64_t{whole} * 1000);
    out = writeUpTo8Digits(whole, writeSign(std::bit_cast<std::uint32_t>(value), out));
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
