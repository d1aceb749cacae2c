#pragma once

#include <QFont>

namespace korvel::shell {

// The character height of the windows' own font, in pixels (8 points at 96 pixels per inch).
inline constexpr int kWindowFontPixels = 11;

// "MS Sans Serif" with the given character height in pixels; where that font is missing, the
// desktop's sans-serif font stands in.
QFont windowFont(int pixelSize = kWindowFontPixels, bool bold = false);

}  // namespace korvel::shell
