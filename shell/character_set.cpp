/*
 * Converts between the editor's bytes and text in either character set. Windows-1252 rests on one
 * table, indexed by byte when decoding and searched by character when encoding. Decoding has no
 * failure result, while encoding first runs firstUnheld over the whole text, so a caller gets all
 * the bytes or nothing.
 */
#include "shell/character_set.h"

#include <array>

namespace korvel::shell {
namespace {

// Windows-1252 from 0x80 to 0x9F; everywhere else it agrees with Latin-1, byte for code point.
// The undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kWesternHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// The byte Windows-1252 gives a code point, or nothing.
std::optional<unsigned char> westernByte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<unsigned char>(code);
    // The search finds an undefined byte's own value, but not a control code whose byte has
    // another character: U+0081 gives 0x81, while U+0080 gives nothing because 0x80 stands for
    // U+20AC.
    for (std::size_t index = 0; index < kWesternHigh.size(); ++index) {
        if (kWesternHigh[index] == code) return static_cast<unsigned char>(0x80 + index);
    }
    return std::nullopt;
}

}  // namespace

char16_t westernCharacter(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kWesternHigh[byte - 0x80];
    return byte;
}

bool isUndefinedWestern(unsigned char byte) {
    // An undefined byte is one the table maps to itself, as it does 0x81 but not 0x80. The range
    // test is needed because bytes outside it map to themselves as well.
    return byte >= 0x80 && byte < 0xA0 && westernCharacter(byte) == byte;
}

QString decodeText(CharacterSet set, std::string_view bytes) {
    if (set == CharacterSet::kUtf8) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(westernCharacter(static_cast<unsigned char>(byte)));
    return text;
}

std::optional<char32_t> firstUnheld(CharacterSet set, QStringView text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        char32_t code = unit.unicode();
        if (unit.isSurrogate()) {
            // A lone surrogate is half a character: no set has bytes for it.
            if (!unit.isHighSurrogate() || at + 1 == text.size() ||
                !text[at + 1].isLowSurrogate()) {
                return code;
            }
            // Moving at onto the low half makes the loop go on after the pair; otherwise that half
            // would be taken for a lone surrogate.
            code = QChar::surrogateToUcs4(unit, text[++at]);
        }
        if (set == CharacterSet::kWestern && !westernByte(code)) return code;
    }
    return std::nullopt;
}

std::optional<std::string> encodeText(CharacterSet set, QStringView text) {
    // This has to come before toUtf8, which would put in a substitute for a lone surrogate instead
    // of failing.
    if (firstUnheld(set, text)) return std::nullopt;
    if (set == CharacterSet::kUtf8) return text.toUtf8().toStdString();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // One unit gives one byte here: firstUnheld has refused surrogate pairs, whose code points lie
    // above U+FFFF, so westernByte has a value for each unit left.
    for (const QChar character : text)
        bytes.push_back(static_cast<char>(*westernByte(character.unicode())));
    return bytes;
}

QString characterSetName(CharacterSet set) {
    return set == CharacterSet::kWestern ? QStringLiteral("Western (Windows-1252)")
                                         : QStringLiteral("UTF-8");
}

}  // namespace korvel::shell
