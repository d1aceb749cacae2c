#include "decoder/values.h"

#include <bit>

#include "constants/number_text.h"
#include "decoder/text_buffer.h"

namespace korvel {
namespace {

using detail::appendThreeDecimals;
using detail::appendWhole;
using detail::floatAt;

// The rest of a member's type word and its size word.
constexpr std::size_t kRestOfHeader = detail::kRestOfMemberHeader;
// The rest of a composite member: type word rest, size word and 4 data bytes nobody uses.
constexpr std::size_t kRestOfComposite = detail::kRestOfFixedMember;

// A sub-member's kind is fixed by its place in the composite, so its type byte is not looked at.
void discardTypeByte(ScriptFile& file) { file.readByte(); }

// The characters of a text member, after its type byte: the size word's first byte L counts the
// characters plus a terminator, which is read but not examined. L of 0 or 1 means no characters,
// and still one terminator byte.
template <typename Text>
void appendText(ScriptFile& file, Text& out) {
    file.skip(3);
    const std::uint8_t length = file.readByte();
    file.skip(3);
    // Copied straight from the file's buffer: no zero-filled room first.
    if (length >= 2) file.appendTo(out, length - 1u);
    file.readByte();
}

// A float sub-member: its type byte and the float itself.
float readFloatMember(ScriptFile& file) { return ReadFloatMember(file); }

// One of the three expressions, by its type code.
template <typename Text>
void readExpression(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                    Text& out) {
    if (type == kGetType) return ReadGet(file, constants, out);
    if (type == kRandomType) return ReadRandom(file, out);
    ReadTag(file, constants, out);
}

}  // namespace

template <bool Wrap, typename Text>
int detail::readValueByBytes(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                    Text& out) {
    switch (type) {
        case kStringType:
            ReadString(file, out);
            return 1;
        case kFloatType:
            ReadFloatText(file, out);
            return 1;
        case kIdentifierType:
            ReadIdentifier(file, out);
            return 1;
        case kVectorType:
            ReadVector(file, out);
            return 4;
        case kGetType:
        case kRandomType:
        case kTagType:
            if constexpr (Wrap) out.push_back('$');
            readExpression(type, file, constants, out);
            if constexpr (Wrap) out.push_back('$');
            return 3;
        default:
            // Not a value: only the type byte is consumed, and the rest of the member is then
            // read as whatever comes next.
            return 0;
    }
}

float detail::readFloatByBytes(ScriptFile& file) {
    // Near the end of the buffered chunk or of the file: field by field.
    file.skip(kRestOfHeader);
    std::uint8_t data[4];
    file.read(data, sizeof data);
    return floatAt(data);
}

template <typename Text>
void ReadString(ScriptFile& file, Text& out) {
    out.push_back('"');
    appendText(file, out);
    out.push_back('"');
}

template <typename Text>
void ReadIdentifier(ScriptFile& file, Text& out) {
    appendText(file, out);
}

template <typename Text>
void ReadFloatText(ScriptFile& file, Text& out) {
    appendThreeDecimals(ReadFloat(file), out);
}

template <typename Text>
void ReadWholeText(ScriptFile& file, Text& out) {
    appendWhole(ReadFloat(file), out);
}

template <typename Text>
void ReadVector(ScriptFile& file, Text& out) {
    file.skip(kRestOfComposite);
    out.append("< ");
    appendThreeDecimals(readFloatMember(file), out);
    out.push_back(' ');
    appendThreeDecimals(readFloatMember(file), out);
    out.push_back(' ');
    appendThreeDecimals(readFloatMember(file), out);
    out.append(" >");
}

template <typename Text>
void ReadGet(ScriptFile& file, const ConstantsTable& constants, Text& out) {
    file.skip(kRestOfComposite);
    out.append("get( ");
    AppendConstantName(constants, readFloatMember(file), out);
    out.append(", ");
    discardTypeByte(file);
    ReadString(file, out);
    out.append(" )");
}

template <typename Text>
void ReadRandom(ScriptFile& file, Text& out) {
    file.skip(kRestOfComposite);
    out.append("random( ");
    appendWhole(readFloatMember(file), out);
    out.append(", ");
    appendWhole(readFloatMember(file), out);
    out.append(" )");
}

template <typename Text>
void ReadTag(ScriptFile& file, const ConstantsTable& constants, Text& out) {
    file.skip(kRestOfComposite);
    out.append("tag( ");
    discardTypeByte(file);
    ReadString(file, out);
    out.append(", ");
    AppendConstantName(constants, readFloatMember(file), out);
    // No space before the closing parenthesis here, unlike get and random.
    out.push_back(')');
}

void AppendConstantName(const ConstantsTable& constants, float value, std::string& out) {
    constants.appendConstantName(value, out);
}

void AppendLongNameOrWhole(float value, std::string_view name, TextBuffer& out) {
    if (name.empty()) return appendWhole(value, out);
    out.append(name);
}

void AppendLongNameOrWhole(float value, std::string_view name, ReservedLine& out) {
    if (name.empty()) return appendWhole(value, out);
    out.appendChecked(name);
}

// Every reader for every kind of text.
#define KORVEL_VALUE_READERS(Text)                                                             \
    template void ReadString(ScriptFile&, Text&);                                              \
    template void ReadIdentifier(ScriptFile&, Text&);                                          \
    template void ReadFloatText(ScriptFile&, Text&);                                           \
    template void ReadWholeText(ScriptFile&, Text&);                                           \
    template void ReadVector(ScriptFile&, Text&);                                              \
    template void ReadGet(ScriptFile&, const ConstantsTable&, Text&);                          \
    template void ReadRandom(ScriptFile&, Text&);                                              \
    template void ReadTag(ScriptFile&, const ConstantsTable&, Text&);                          \
    template int detail::readValueByBytes<true>(std::uint8_t, ScriptFile&,                     \
                                                const ConstantsTable&, Text&);                 \
    template int detail::readValueByBytes<false>(std::uint8_t, ScriptFile&,                    \
                                                 const ConstantsTable&, Text&);
KORVEL_VALUE_READERS(std::string)
KORVEL_VALUE_READERS(TextBuffer)
KORVEL_VALUE_READERS(ReservedLine)
#undef KORVEL_VALUE_READERS

}  // namespace korvel
