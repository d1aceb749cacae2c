#include "decoder/values.h"

#include <bit>

#include "constants/number_text.h"

namespace korvel {
namespace {

// The rest of a member's type word and its size word.
constexpr std::size_t kRestOfHeader = 7;
// The rest of a composite member: type word rest, size word and 4 data bytes nobody uses.
constexpr std::size_t kRestOfComposite = 11;

// A sub-member's kind is fixed by its place in the composite, so its type byte is not looked at.
void discardTypeByte(ScriptFile& file) { file.readByte(); }

// The characters of a text member, after its type byte: the size word's first byte L counts the
// characters plus a terminator, which is read but not examined. L of 0 or 1 means no characters,
// and still one terminator byte.
void appendText(ScriptFile& file, std::string& out) {
    file.skip(3);
    const std::uint8_t length = file.readByte();
    file.skip(3);
    // Copied straight from the file's buffer: no zero-filled room first.
    if (length >= 2) file.appendTo(out, length - 1u);
    file.readByte();
}

// A float sub-member: its type byte and the float itself.
float readFloatMember(ScriptFile& file) {
    discardTypeByte(file);
    return ReadFloat(file);
}

// One of the three expressions, by its type code.
void readExpression(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                    std::string& out) {
    if (type == kGetType) return ReadGet(file, constants, out);
    if (type == kRandomType) return ReadRandom(file, out);
    ReadTag(file, constants, out);
}

template <bool Wrap>
int readValueOfType(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                    std::string& out) {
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

}  // namespace

float ReadFloat(ScriptFile& file) {
    file.skip(kRestOfHeader);
    std::uint8_t data[4];
    file.read(data, sizeof data);
    // Least significant byte first, whatever the byte order of this machine.
    const std::uint32_t bits = data[0] | static_cast<std::uint32_t>(data[1]) << 8 |
                               static_cast<std::uint32_t>(data[2]) << 16 |
                               static_cast<std::uint32_t>(data[3]) << 24;
    return std::bit_cast<float>(bits);
}

void ReadString(ScriptFile& file, std::string& out) {
    out.push_back('"');
    appendText(file, out);
    out.push_back('"');
}

void ReadIdentifier(ScriptFile& file, std::string& out) { appendText(file, out); }

void ReadFloatText(ScriptFile& file, std::string& out) {
    appendThreeDecimalText(ReadFloat(file), out);
}

void ReadWholeText(ScriptFile& file, std::string& out) { appendWholeText(ReadFloat(file), out); }

void ReadVector(ScriptFile& file, std::string& out) {
    file.skip(kRestOfComposite);
    out.append("< ");
    appendThreeDecimalText(readFloatMember(file), out);
    out.push_back(' ');
    appendThreeDecimalText(readFloatMember(file), out);
    out.push_back(' ');
    appendThreeDecimalText(readFloatMember(file), out);
    out.append(" >");
}

void ReadGet(ScriptFile& file, const ConstantsTable& constants, std::string& out) {
    file.skip(kRestOfComposite);
    out.append("get( ");
    constants.appendConstantName(readFloatMember(file), out);
    out.append(", ");
    discardTypeByte(file);
    ReadString(file, out);
    out.append(" )");
}

void ReadRandom(ScriptFile& file, std::string& out) {
    file.skip(kRestOfComposite);
    out.append("random( ");
    appendWholeText(readFloatMember(file), out);
    out.append(", ");
    appendWholeText(readFloatMember(file), out);
    out.append(" )");
}

void ReadTag(ScriptFile& file, const ConstantsTable& constants, std::string& out) {
    file.skip(kRestOfComposite);
    out.append("tag( ");
    discardTypeByte(file);
    ReadString(file, out);
    out.append(", ");
    constants.appendConstantName(readFloatMember(file), out);
    // No space before the closing parenthesis here, unlike get and random.
    out.push_back(')');
}

int ReadParameterOfType(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                        std::string& out) {
    return readValueOfType<true>(type, file, constants, out);
}

void ReadParameter(ScriptFile& file, const ConstantsTable& constants, std::string& out) {
    readValueOfType<true>(file.readByte(), file, constants, out);
}

void ReadOperand(ScriptFile& file, const ConstantsTable& constants, std::string& out) {
    readValueOfType<false>(file.readByte(), file, constants, out);
}

void ReadOperator(ScriptFile& file, std::string& out) {
    const std::uint8_t type = file.readByte();
    file.skip(kRestOfComposite);
    switch (type) {
        case kGreaterType:
            out.push_back('>');
            break;
        case kLessType:
            out.push_back('<');
            break;
        case kEqualType:
            out.push_back('=');
            break;
        case kNotType:
            out.push_back('!');
            break;
        default:
            break;
    }
}

}  // namespace korvel
