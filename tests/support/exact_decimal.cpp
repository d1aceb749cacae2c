#include "tests/support/exact_decimal.h"

#include <algorithm>
#include <vector>

namespace korvel::testing {
namespace {

// An unsigned big integer in base 10^9, least significant limb first.
class BigDecimal {
  public:
    explicit BigDecimal(std::uint32_t value) {
        limbs_.push_back(value % kBase);
        if (value >= kBase) limbs_.push_back(value / kBase);
    }

    // factor must stay below 2^32 so that limb * factor + carry fits 64 bits.
    void multiply(std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = limb * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    void multiplyByPower(std::uint32_t base, int power, std::uint32_t chunkFactor, int chunk) {
        for (; power >= chunk; power -= chunk) multiply(chunkFactor);
        for (; power > 0; --power) multiply(base);
    }

    std::string digits() const {
        std::string text = std::to_string(limbs_.back());
        for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
            const std::string part = std::to_string(*limb);
            text.append(9 - part.size(), '0').append(part);
        }
        return text;
    }

  private:
    static constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

// The exact magnitude of a finite float as decimal digits: whole part (at least "0") and the
// complete fraction (empty for whole numbers).
struct ExactDecimal {
    std::string whole;
    std::string fraction;
};

ExactDecimal exactMagnitude(std::uint32_t bits) {
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    // Normal numbers carry the hidden leading bit; subnormals share the smallest exponent.
    const std::uint32_t mantissa = biased == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
    const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    BigDecimal number(mantissa);
    if (exponent >= 0) {
        number.multiplyByPower(2, exponent, 1u << 30, 30);
        return {number.digits(), ""};
    }
    // m / 2^k = m * 5^k / 10^k: the digits of m * 5^k with the point k places from the right.
    const int places = -exponent;
    number.multiplyByPower(5, places, 1220703125u, 13);  // 5^13
    std::string digits = number.digits();
    if (digits.size() <= static_cast<std::size_t>(places))
        digits.insert(0, places + 1 - digits.size(), '0');
    ExactDecimal result{digits.substr(0, digits.size() - places),
                        digits.substr(digits.size() - places)};
    result.whole.erase(0, std::min(result.whole.find_first_not_of('0'), result.whole.size() - 1));
    return result;
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
}

// A fraction's digit at place (0 = tenths), 0 past its end.
char fractionDigit(const ExactDecimal& value, std::size_t place) {
    return place < value.fraction.size() ? value.fraction[place] : '0';
}

bool atLeastTwoTo120(const ExactDecimal& value) {
    static const std::string kTwoTo120 = "1329227995784915872903807060280344576";
    if (value.whole.size() != kTwoTo120.size()) return value.whole.size() > kTwoTo120.size();
    return value.whole >= kTwoTo120;
}

// The special texts and the exponent form, shared by both forms; empty when neither applies.
std::string referenceSpecial(std::uint32_t bits, const ExactDecimal& value) {
    const bool negative = (bits >> 31) != 0;
    if (((bits >> 23) & 0xFF) == 0xFF) {
        if ((bits & 0x7FFFFF) != 0) return "Nan";
        return negative ? "-Inf" : "+Inf";
    }
    if (!atLeastTwoTo120(value)) return "";
    std::string leading = value.whole.substr(0, 2);
    int exponent = static_cast<int>(value.whole.size()) - 1;
    if (value.whole[2] >= '5') increment(leading);  // half away from zero
    if (leading.size() == 3) {
        leading = "10";
        ++exponent;
    }
    std::string text(1, negative ? '-' : ' ');
    text.append({leading[0], '.', leading[1], 'E', '+'});
    const std::string exponentDigits = std::to_string(exponent);
    return text.append(4 - exponentDigits.size(), '0').append(exponentDigits);
}

bool isSpecialBits(std::uint32_t bits) { return ((bits >> 23) & 0xFF) == 0xFF; }

}  // namespace

std::string referenceWholeText(std::uint32_t bits) {
    const ExactDecimal value = isSpecialBits(bits) ? ExactDecimal{"0", ""} : exactMagnitude(bits);
    if (std::string special = referenceSpecial(bits, value); !special.empty()) return special;
    std::string whole = value.whole;
    if (fractionDigit(value, 0) >= '5') increment(whole);  // a tie is 5 then zeros: away from 0
    return ((bits >> 31) != 0 ? "-" : "") + whole;
}

std::string referenceThreeDecimalText(std::uint32_t bits) {
    const ExactDecimal value = isSpecialBits(bits) ? ExactDecimal{"0", ""} : exactMagnitude(bits);
    if (std::string special = referenceSpecial(bits, value); !special.empty()) return special;
    std::string digits = value.whole;
    for (std::size_t place = 0; place < 3; ++place) digits.push_back(fractionDigit(value, place));
    if (fractionDigit(value, 3) >= '5') increment(digits);
    std::string whole = digits.substr(0, digits.size() - 3);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return ((bits >> 31) != 0 ? "-" : "") + whole + "." + digits.substr(digits.size() - 3);
}

}  // namespace korvel::testing
