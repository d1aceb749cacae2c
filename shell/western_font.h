#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

namespace korvel::shell {

// The editor draws a single-byte text by reading each byte as the Latin-1 code point of the same
// value (QScintilla on Qt 6 has no other way: neither the code page nor a style's character set
// changes it), so the bytes 0x80 to 0x9F come out as control characters, not as the euro sign
// and the curly quotes Windows-1252 has there. A Western font is the way round it: a TrueType
// copy of a font whose code points U+0080 to U+009F carry the glyphs of the Windows-1252
// characters of those bytes, and every other Latin-1 code point its own glyph, all taken from
// the font as Qt draws it (fallback fonts included). The five bytes Windows-1252 leaves undefined
// get no glyph.

// The TrueType data of the Western copy of base, named family.
QByteArray westernFontData(const QFont& base, const QString& family);

// The family of the Western copy of base, registered with the application the first time it is
// asked for; base's own family when the copy cannot be registered.
QString westernFontFamily(const QFont& base);

}  // namespace korvel::shell
