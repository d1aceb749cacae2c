#include "constants/number_text.h"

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

// The digit counts by bit width and by the exponent of a double (below), and where the second
// begins: at the biased exponent 1011, of 2^-12.
constexpr int kBitWidths = 33;
constexpr int kFirstExponent = 1011;
constexpr int kExponents = 1023 + 32 - kFirstExponent;

// The tables behind the digits, worked out when the program is compiled and kept in one object,
// so that one address reaches them all:
// - fourDigits: "0000" to "9999", four bytes each: the digits of a number below 10^8 are two
//   loads from it (40,000 bytes, of which the floats of a script touch the first few thousand);
// - pointDecimals: ".000" to ".999", the decimals of the three-decimal form;
// - digitCounts: the number of decimal digits of n from its bit width w. The numbers of one bit
//   width have one digit count, or two when a power of ten falls among them, so entry w holds
//   that count shifted up by 32 bits, less the power of ten when there is one: adding n carries
//   into the count exactly when n reaches the power. (n + digitCounts[w]) >> 32 is the count;
// - digitCountsByExponent: the same entries by the biased exponent e of a double d from 2^-12 to
//   below 2^32, at e - kFirstExponent, for n = d cut to a whole number, whose bit width is
//   e - 1022 (0 for d below 1).
struct DigitTables {
    char fourDigits[10000][4];
    char pointDecimals[1000][4];
    std::uint64_t digitCounts[kBitWidths];
    std::uint64_t digitCountsByExponent[kExponents];

    constexpr DigitTables()
        : fourDigits{}, pointDecimals{}, digitCounts{}, digitCountsByExponent{} {
        for (int i = 0; i < 10000; ++i) {
            fourDigits[i][0] = static_cast<char>('0' + i / 1000);
            fourDigits[i][1] = static_cast<char>('0' + i / 100 % 10);
            fourDigits[i][2] = static_cast<char>('0' + i / 10 % 10);
            fourDigits[i][3] = static_cast<char>('0' + i % 10);
        }
        for (int i = 0; i < 1000; ++i) {
            pointDecimals[i][0] = '.';
            pointDecimals[i][1] = static_cast<char>('0' + i / 100);
            pointDecimals[i][2] = static_cast<char>('0' + i / 10 % 10);
            pointDecimals[i][3] = static_cast<char>('0' + i % 10);
        }
        digitCounts[0] = std::uint64_t{1} << 32;  // 0
        std::uint64_t power = 10;  // the smallest power of ten above the numbers so far
        std::uint64_t digits = 1;
        for (int width = 1; width < kBitWidths; ++width) {
            const std::uint64_t largest = (std::uint64_t{1} << width) - 1;
            if (power <= largest) {
                digitCounts[width] = ((digits + 1) << 32) - power;
                power *= 10;
                ++digits;
            } else {
                digitCounts[width] = digits << 32;
            }
        }
        for (int e = kFirstExponent; e < kFirstExponent + kExponents; ++e)
            digitCountsByExponent[e - kFirstExponent] = digitCounts[e < 1023 ? 0 : e - 1022];
    }
};
constexpr DigitTables kDigitTables;

inline std::uint32_t fourDigits(std::uint32_t n) {
    std::uint32_t word;
    std::memcpy(&word, kDigitTables.fourDigits[n], 4);
    return word;
}

// The eight digits of high * 10^4 + low, high and low below 10^4, leading zeros included, as the
// bytes of a word in memory order.
inline std::uint64_t eightDigits(std::uint32_t high, std::uint32_t low) {
    if constexpr (kLittleEndian)
        return fourDigits(high) | std::uint64_t{fourDigits(low)} << 32;
    else
        return std::uint64_t{fourDigits(high)} << 32 | fourDigits(low);
}

// The eight digits of n below 10^8: one multiply splits it into its two halves.
inline std::uint64_t eightDigits(std::uint32_t n) {
    const std::uint32_t high = n / 10000;
    return eightDigits(high, n - high * 10000);
}

// The number of digits of n, 1 for 0.
inline unsigned digitCount(std::uint32_t n) {
    return static_cast<unsigned>((n + kDigitTables.digitCounts[std::bit_width(n)]) >> 32);
}

// The number of digits of n = the positive double d cut to a whole number, d from 2^-12 to below
// 2^32. The exponent of d is there before n is, so the count is ready by the time the digits are.
inline unsigned digitCountOfCut(double d, std::uint32_t n) {
    const auto exponent = static_cast<std::size_t>(std::bit_cast<std::uint64_t>(d) >> 52);
    return static_cast<unsigned>(
        (n + kDigitTables.digitCountsByExponent[exponent - kFirstExponent]) >> 32);
}

// Writes the last length digits of word, eight digits as eightDigits makes them, at out and
// returns the end: the leading zeros shifted out and one word stored, so there is no loop and no
// branch on the length. Stores 8 bytes whatever the length.
inline char* writeDigits(std::uint64_t word, unsigned length, char* out) {
    if constexpr (kLittleEndian)
        word >>= 8 * (8 - length);
    else
        word <<= 8 * (8 - length);
    std::memcpy(out, &word, 8);
    return out + length;
}

// Writes n below 10^8 at out without leading zeros and returns the end.
inline char* writeUpTo8Digits(std::uint32_t n, char* out) {
    return writeDigits(eightDigits(n), digitCount(n), out);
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

// Below 2^23, where nearly every script float is, both forms round in double precision, and the
// result is the exactly rounded one in any rounding mode. The rounding itself is exact:
// - a float has 24 significant bits and 1000 has 7 (125 times 8), so the value times 1000, with
//   at most 31, is exact;
// - adding 0.5 to a value v of at least 0.5 (a float or a float times 1000) is exact: v and 0.5
//   are whole multiples of the smaller of v's lowest bit and 0.5, and the sum, below 2^34, spans
//   at most 35 bits from that unit up, well within the 53 of a double;
// - a v below 0.5 gives a sum below 1, and so 0, as it must: v is at least one unit of its
//   lowest bit below 0.5, so the exact sum is at least that unit below 1; from a unit of 2^-53
//   on the sum is exact, and below it v is under 2^-22, far from moving the sum up to 1.
// The conversion back cuts towards zero, which on the positive sum is the rounding halves away
// from zero. Two divisions are made the same way, by a multiply or an add in double precision
// and a cut, in place of integer steps that would wait for the rounded value. Those do round, but
// harmlessly, because what is cut never lies near a whole number:
// - the whole part of the three-decimal form, the thousandths divided by 1000 and cut, is the
//   value plus 0.0005, cut. That sum is never whole (0.0005 has a factor 5 in its denominator)
//   and lies at least the value's lowest bit / 2000, about 2^-35 of the sum, from every whole
//   number, while rounding moves it by at most 2^-52 of itself (from a value of 0.5 on; below
//   that the sum stays below 1);
// - the upper four of the eight digits of the whole form, the rounded value divided by 10^4 and
//   cut, come from the sum times 10^-4, which is a little above 10^-4 as a double: a sum that is
//   a multiple of 10^4 gives at least the whole quotient, and any other lies at least 2^-25 of
//   itself below the next multiple, against the 2^-51 or so that the multiply moves it.
// Nothing here branches on the value: floats in random order would have the processor guess
// wrong again and again. Every one of the 2^32 float patterns was checked against integer
// arithmetic when this was written.
inline bool belowTwoTo23(float value) {
    return std::fabs(value) < 0x1p23f;  // false for NaN too
}

// The two forms, inlined into both the pointer and the string functions.
inline char* writeWhole(float value, char* out) {
    if (!belowTwoTo23(value)) [[unlikely]]
        return writeLargeWholeText(value, out);
    // At most 2^23, so at most 7 digits, high being the upper four of eight.
    const double sum = std::fabs(static_cast<double>(value)) + 0.5;
    const auto rounded = static_cast<std::uint32_t>(static_cast<std::int32_t>(sum));
    const auto high = static_cast<std::uint32_t>(static_cast<std::int32_t>(sum * 1e-4));
    return writeDigits(eightDigits(high, rounded - high * 10000), digitCountOfCut(sum, rounded),
                       writeSign(std::bit_cast<std::uint32_t>(value), out));
}

inline char* writeThreeDecimal(float value, char* out) {
    if (!belowTwoTo23(value)) [[unlikely]]
        return writeLargeThreeDecimalText(value, out);
    // The value in thousandths is below 2^33; its whole part is at most 2^23, at most 7 digits.
    const double magnitude = std::fabs(static_cast<double>(value));
    const double sum = magnitude * 1000 + 0.5;
    const double wholeSum = magnitude + 0.0005;
    const auto thousandths = static_cast<std::uint64_t>(static_cast<std::int64_t>(sum));
    const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(wholeSum));
    const auto decimals = static_cast<std::uint32_t>(thousandths - std::uint64_t{whole} * 1000);
    out = writeDigits(eightDigits(whole), digitCountOfCut(wholeSum, whole),
                      writeSign(std::bit_cast<std::uint32_t>(value), out));
    std::memcpy(out, kDigitTables.pointDecimals[decimals], 4);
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
