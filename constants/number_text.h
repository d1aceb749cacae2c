#pragma once

#include <cstddef>
#include <string>

namespace korvel {

// The two ways a float is written as text. Both are computed exactly from the float's value and
// never depend on the locale or on the floating-point rounding mode.

// Whole-number text: the value rounded to a whole number, halves away from zero, with "-"
// whenever the sign bit is set (-0.4 gives -0). From 2^120 on, a ten-character exponent form:
// a space or "-", a digit, ".", a digit, "E+", four exponent digits (" 3.4E+0038"). Infinities
// give "+Inf" and "-Inf", every NaN gives "Nan".
void appendWholeText(float value, std::string& out);

// Three-decimal text: the exact value rounded to three decimals, halves away from zero (0.0625
// gives 0.063), "-" whenever the sign bit is set (-0.000). From 2^120 on, infinities and NaN: as
// the whole-number text.
void appendThreeDecimalText(float value, std::string& out);

// The same two forms written through a pointer, for callers that build text in room of their
// own: each writes its text at out and returns the end of it. out must have room for
// kNumberTextRoom bytes; the bytes after the text, within that room, may be overwritten.
// The longest text is 42 bytes: "-", the 37 digits of a whole number below 2^120 and ".000".
inline constexpr std::size_t kNumberTextRoom = 48;
char* writeWholeText(float value, char* out);
char* writeThreeDecimalText(float value, char* out);

std::string wholeText(float value);
std::string threeDecimalText(float value);

}  // namespace korvel
