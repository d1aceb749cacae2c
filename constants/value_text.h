#pragma once

#include <string_view>

namespace korvel {

// Reads the value text of a constants.ini line: leading spaces, an optional sign, digits, an
// optional point with digits, an optional exponent, and nothing else. Both digit runs may be
// empty ("." and "e5" read as 0). The number is accumulated and scaled in 80-bit extended
// precision and then rounded to the nearest float.
// Returns false when text is not a number of that form. Throws "Floating point overflow" when
// the number is too large for a float.
bool parseValueText(std::string_view text, float& value);

}  // namespace korvel
