/*
 * Builds a font of the given pixel size and weight, naming two families before the sans-serif
 * fallback.
 */
#include "shell/window_font.h"

#include <QStringList>

namespace korvel::shell {

QFont windowFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace korvel::shell
