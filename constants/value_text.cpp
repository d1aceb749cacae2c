#include "constants/value_text.h"

#include <cmath>
#include <limits>
#include <string>

#include "base/errors.h"

namespace korvel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// 10^n in extended precision by repeated squaring; exact up to 10^27, correctly rounded
// products beyond. Infinite when n is beyond the extended range.
long double powerOfTen(long n) {
    long double result = 1.0L;
    long double square = 10.0L;
    while (n > 0) {
        if (n & 1) result *= square;
        square *= square;
        n >>= 1;
    }
    return result;
}

// Exponents beyond this are saturated: they already take any float to zero or to overflow.
constexpr long kExponentLimit = 100000;

// The power of ten divided out in one step when the whole power is beyond the extended range:
// 10^4096 is well inside that range, which ends near 10^4932.
constexpr long kStep = 4096;

}  // namespace

bool parseValueText(std::string_view text, float& value) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return false;

    // The digits are accumulated in extended precision, then scaled once by a power of ten.
    long double digits = 0.0L;
    long scale = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) digits = digits * 10 + (text[at] - '0');
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isDigit(text[at]); ++at) {
            digits = digits * 10 + (text[at] - '0');
            if (scale > -kExponentLimit) --scale;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negativeExponent = text[at++] == '-';
        if (at == text.size() || !isDigit(text[at])) return false;
        long exponent = 0;
        for (; at < text.size() && isDigit(text[at]); ++at)
            if (exponent < kExponentLimit) exponent = exponent * 10 + (text[at] - '0');
        scale += negativeExponent ? -exponent : exponent;
    }
    if (at != text.size()) return false;

    // Thousands of digits overflow the extended accumulator itself, as any extended arithmetic
    // that leaves its range does.
    if (std::isinf(digits)) throw Error(std::string(kFloatingPointOverflow));

    long double number = digits;
    if (digits != 0.0L && scale > 0) number = digits * powerOfTen(scale);
    if (digits != 0.0L && scale < 0) {
        // A power of ten beyond the extended range is divided out in steps, as the digits may
        // bring the value back in ("0.00" and thousands of digits is about 0.001). Once the
        // quotient reaches zero the remaining steps cannot change it.
        long remaining = -scale;
        while (std::isinf(powerOfTen(remaining)) && number != 0.0L) {
            number /= powerOfTen(kStep);
            remaining -= kStep;
        }
        number /= powerOfTen(remaining);
    }
    if (negative) number = -number;
    const float rounded = static_cast<float>(number);
    if (std::isinf(rounded)) throw Error(std::string(kFloatingPointOverflow));
    value = rounded;
    return true;
}

}  // namespace korvel
