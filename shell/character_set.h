#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::shell {

// How the bytes of the editor are read as characters. The bytes themselves never change with
// it: it decides what they look like and which bytes a typed or pasted character becomes.
enum class CharacterSet {
    // Windows-1252: one byte, one character. Its five undefined bytes (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) stand for the control characters of the same value, so that every byte comes back
    // from the clipboard as it went.
    kWestern,
    // UTF-8, for text files written on Linux; a byte that is no part of a valid sequence has no
    // character.
    kUtf8,
};

// The character Windows-1252 gives a byte (U+0081 and the like for its undefined five).
char16_t westernCharacter(unsigned char byte);
// Whether Windows-1252 leaves the byte undefined.
bool isUndefinedWestern(unsigned char byte);

// The text the bytes stand for; in UTF-8, a byte of no valid sequence becomes U+FFFD.
QString decodeText(CharacterSet set, std::string_view bytes);
// The first character of the text that the set cannot hold, if any (a lone surrogate is one,
// in both sets).
std::optional<char32_t> firstUnheld(CharacterSet set, QStringView text);
// The bytes of the text in the set; nothing when firstUnheld finds a character.
std::optional<std::string> encodeText(CharacterSet set, QStringView text);

// The name of the set as the View menu shows it, without its access key.
QString characterSetName(CharacterSet set);

}  // namespace korvel::shell
