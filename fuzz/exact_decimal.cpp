#include "fuzz/exact_decimal.h"

#include <vector>

namespace korvel::fuzz {
namespace {

// A whole number as its decimal digits, least significant first; zero has no digits.
using Digits = std::vector<std::uint8_t>;

Digits digitsOf(std::uint32_t n) {
    Digits digits;
    for (; n != 0; n /= 10) digits.push_back(static_cast<std::uint8_t>(n % 10));
    return digits;
}

void multiply(Digits& digits, std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint8_t& digit : digits) {
        const std::uint64_t product = digit * factor + carry;
        digit = static_cast<std::uint8_t>(product % 10);
        carry = product / 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(static_cast<std::uint8_t>(carry % 10));
}

// Multiplies by base^power, a few factors at a time (the largest power of base below 2^31).
void multiplyByPower(Digits& digits, std::uint64_t base, int power) {
    std::uint64_t factor = 1;
    for (; power > 0; --power) {
        if (factor * base >= (1u << 31)) {
            multiply(digits, factor);
            factor = 1;
        }
        factor *= base;
    }
    multiply(digits, factor);
}

void addOne(Digits& digits) {
    for (std::uint8_t& digit : digits) {
        if (digit < 9) {
            ++digit;
            return;
        }
        digit = 0;
    }
    digits.push_back(1);
}

std::string text(const Digits& digits) {
    if (digits.empty()) return "0";
    std::string out;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit)
        out.push_back(static_cast<char>('0' + *digit));
    return out;
}

// The exact magnitude of a finite float: digits / 10^places.
struct Exact {
    Digits digits;
    int places = 0;
};

Exact exactMagnitude(std::uint32_t bits) {
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // Normal numbers carry the hidden leading bit; subnormals share the smallest exponent.
    const std::uint32_t mantissa = biased == 0 ? fraction : fraction | 0x800000;
    const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    Exact exact{digitsOf(mantissa), 0};
    if (exponent >= 0) {
        multiplyByPower(exact.digits, 2, exponent);
        return exact;
    }
    // m / 2^k is m * 5^k / 10^k: exactly k decimal places.
    exact.places = -exponent;
    multiplyByPower(exact.digits, 5, exact.places);
    return exact;
}

// The digit at index (0 = least significant), 0 beyond either end.
std::uint8_t digitAt(const Digits& digits, int index) {
    if (index < 0 || index >= static_cast<int>(digits.size())) return 0;
    return digits[static_cast<std::size_t>(index)];
}

// The magnitude times 10^decimals, rounded to a whole number, halves away from zero: the digits
// kept are those above the cut, and the first digit below it decides.
Digits rounded(const Exact& exact, int decimals) {
    Digits kept;
    const int cut = exact.places - decimals;  // index of the lowest digit kept
    if (cut <= 0) {
        kept.assign(static_cast<std::size_t>(-cut), 0);
        kept.insert(kept.end(), exact.digits.begin(), exact.digits.end());
    } else if (cut < static_cast<int>(exact.digits.size())) {
        kept.assign(exact.digits.begin() + cut, exact.digits.end());
    }
    if (digitAt(exact.digits, cut - 1) >= 5) addOne(kept);
    while (!kept.empty() && kept.back() == 0) kept.pop_back();
    return kept;
}

bool atLeastTwoTo120(const Exact& exact) {
    if (exact.places != 0) return false;  // below 2^24
    static const Digits limit = [] {
        Digits digits = digitsOf(1);
        multiplyByPower(digits, 2, 120);
        return digits;
    }();
    if (exact.digits.size() != limit.size()) return exact.digits.size() > limit.size();
    for (std::size_t i = limit.size(); i-- > 0;) {
        if (exact.digits[i] != limit[i]) return exact.digits[i] > limit[i];
    }
    return true;
}

// " 1.3E+0036": sign place, two significant digits rounded half away from zero, exponent.
std::string exponentForm(bool negative, const Exact& exact) {
    const int size = static_cast<int>(exact.digits.size());
    int leading = digitAt(exact.digits, size - 1) * 10 + digitAt(exact.digits, size - 2);
    int exponent = size - 1;
    if (digitAt(exact.digits, size - 3) >= 5) ++leading;
    if (leading == 100) {
        leading = 10;
        ++exponent;
    }
    std::string out(1, negative ? '-' : ' ');
    out += static_cast<char>('0' + leading / 10);
    out += '.';
    out += static_cast<char>('0' + leading % 10);
    out += "E+";
    const std::string digits = std::to_string(exponent);
    out.append(4 - digits.size(), '0').append(digits);
    return out;
}

// Renders the specials and the exponent form, shared by both forms; false for the rest.
bool special(std::uint32_t bits, std::string& out) {
    const bool negative = (bits >> 31) != 0;
    if (((bits >> 23) & 0xFF) == 0xFF) {
        if ((bits & 0x7FFFFF) != 0)
            out = "Nan";
        else
            out = negative ? "-Inf" : "+Inf";
        return true;
    }
    const Exact exact = exactMagnitude(bits);
    if (!atLeastTwoTo120(exact)) return false;
    out = exponentForm(negative, exact);
    return true;
}

}  // namespace

std::string referenceWholeText(std::uint32_t bits) {
    std::string out;
    if (special(bits, out)) return out;
    out = (bits >> 31) != 0 ? "-" : "";
    return out + text(rounded(exactMagnitude(bits), 0));
}

std::string referenceThreeDecimalText(std::uint32_t bits) {
    std::string out;
    if (special(bits, out)) return out;
    out = (bits >> 31) != 0 ? "-" : "";
    std::string thousandths = text(rounded(exactMagnitude(bits), 3));
    if (thousandths.size() < 4) thousandths.insert(0, 4 - thousandths.size(), '0');
    thousandths.insert(thousandths.size() - 3, ".");
    return out + thousandths;
}

}  // namespace korvel::fuzz
