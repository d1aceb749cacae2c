#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "constants/constants_table.h"
#include "constants/number_text.h"
#include "decoder/member_types.h"
#include "decoder/reserved_line.h"
#include "decoder/script_file.h"
#include "decoder/text_buffer.h"

namespace korvel {

// The readers of one member of a compiled script. A member is a type word, a size word and its
// data; of each word only the first byte counts. The caller has always read the member's type
// byte already (to choose the reader, or to discard it where the kind is fixed by position);
// a reader consumes the rest: 3 bytes of the type word, the size word and the data, and for the
// composite kinds their sub-members as well. None of them tests for the end of the file: running
// out of bytes throws "Read beyond end of file" from inside the reader.
//
// The readers append their rendering to out rather than return a new string, so that a
// statement's line is built in one buffer without temporaries. out is the decoder's TextBuffer,
// a ReservedLine in it (a line whose room was reserved once) or a std::string (for whoever
// wants a rendering on its own); each reader is made for all three.

// The most room of a ReservedLine that a member's rendering asks for: each write counted by the
// room it asks for, not by the text it leaves (a number asks for kNumberTextRoom, a short
// constant name for kShortName, its whole form for kNumberTextRoom), a text at its longest (L
// is at most 255, so 254 characters), and a name longer than kShortName not at all: that one
// checks its own room. The bounds of the one-line statements are made of these.
inline constexpr std::size_t kTextRoom = 254;
inline constexpr std::size_t kStringRoom = 1 + kTextRoom + 1;
inline constexpr std::size_t kNameRoom = std::max(ConstantsTable::kShortName, kNumberTextRoom);
// "< " x " " y " " z " >"
inline constexpr std::size_t kVectorRoom = 2 + 3 * kNumberTextRoom + 2 + 2;
// "$get( " name ", " string " )$", "$random( " whole ", " whole " )$", "$tag( " string ", " name ")$"
inline constexpr std::size_t kGetRoom = 6 + kNameRoom + 2 + kStringRoom + 3;
inline constexpr std::size_t kRandomRoom = 9 + kNumberTextRoom + 2 + kNumberTextRoom + 3;
inline constexpr std::size_t kTagRoom = 6 + kStringRoom + 2 + kNameRoom + 2;
// Any parameter, whatever its type code.
inline constexpr std::size_t kParameterRoom =
    std::max({kStringRoom, kNumberTextRoom, kTextRoom, kVectorRoom, kGetRoom, kRandomRoom,
              kTagRoom});

// The rest of AppendConstantName, out of line: a name longer than ConstantsTable::kShortName,
// or none (name empty) and so the whole form of value.
void AppendLongNameOrWhole(float value, std::string_view name, TextBuffer& out);
void AppendLongNameOrWhole(float value, std::string_view name, ReservedLine& out);

// The inline part of AppendConstantName for the decoder's buffers: the usual short name costs
// one probe of the index and one copy of a fixed size, with no call.
template <typename Buffer>
inline void appendConstantNameTo(const ConstantsTable& constants, float value, Buffer& out) {
    const std::string_view name = constants.findConstantName(value);
    // A name of 1 to kShortName bytes; no name (size 0) wraps around to the largest size.
    if (name.size() - 1 < ConstantsTable::kShortName) {
        char* at = out.room(ConstantsTable::kShortName);
        std::memcpy(at, name.data(), ConstantsTable::kShortName);
        out.setEnd(at + name.size());
        return;
    }
    AppendLongNameOrWhole(value, name, out);
}

// A constant's name, or the whole form of the value when no constant has it.
void AppendConstantName(const ConstantsTable& constants, float value, std::string& out);
inline void AppendConstantName(const ConstantsTable& constants, float value, TextBuffer& out) {
    appendConstantNameTo(constants, value, out);
}
inline void AppendConstantName(const ConstantsTable& constants, float value, ReservedLine& out) {
    appendConstantNameTo(constants, value, out);
}

namespace detail {

// After a member's type byte: the rest of the type word and the size word, then the data.
inline constexpr std::size_t kRestOfMemberHeader = 7;
// The rest of a float member, or of a composite one up to its sub-members: the header's 7
// bytes and 4 data bytes.
inline constexpr std::size_t kRestOfFixedMember = kRestOfMemberHeader + 4;
// A whole float member, its type byte included.
inline constexpr std::size_t kFloatMemberSize = 1 + kRestOfFixedMember;
// The most bytes any member takes after its type byte: a get or a tag, with its float and its
// string of 254 characters (its length byte L is at most 255, the terminator included).
inline constexpr std::size_t kLongestMemberRest =
    kRestOfFixedMember + kFloatMemberSize + 1 + kRestOfMemberHeader + 255;

// The float stored in the 4 bytes at data, least significant byte first, whatever the byte
// order of this machine.
inline float floatAt(const std::uint8_t* data) {
    const std::uint32_t bits = data[0] | static_cast<std::uint32_t>(data[1]) << 8 |
                               static_cast<std::uint32_t>(data[2]) << 16 |
                               static_cast<std::uint32_t>(data[3]) << 24;
    return std::bit_cast<float>(bits);
}

// The float of a member whose bytes run past the buffered chunk: field by field.
float readFloatByBytes(ScriptFile& file);

}  // namespace detail

// A float member: skips 7 bytes and returns the single-precision value stored in the next 4,
// least significant byte first. 11 bytes whatever the size word says. Inline: most members lie
// whole in the buffered chunk, and then it is one bounds check and a load.
inline float ReadFloat(ScriptFile& file) {
    if (const std::uint8_t* rest = file.take(detail::kRestOfFixedMember))
        return detail::floatAt(rest + detail::kRestOfMemberHeader);
    return detail::readFloatByBytes(file);
}

// A float member whose kind is fixed by its place, its type byte included: the byte is read
// and not looked at.
inline float ReadFloatMember(ScriptFile& file) {
    if (const std::uint8_t* member = file.take(detail::kFloatMemberSize))
        return detail::floatAt(member + 1 + detail::kRestOfMemberHeader);
    file.readByte();
    return detail::readFloatByBytes(file);
}

// A string member, in double quotes; the characters are copied as they are, nothing escaped.
template <typename Text>
void ReadString(ScriptFile& file, Text& out);
// An identifier member: its characters, bare.
template <typename Text>
void ReadIdentifier(ScriptFile& file, Text& out);

// A float member in three-decimal form ("2.500") and in whole form ("3").
template <typename Text>
void ReadFloatText(ScriptFile& file, Text& out);
template <typename Text>
void ReadWholeText(ScriptFile& file, Text& out);

// "< x y z >", each component in three-decimal form.
template <typename Text>
void ReadVector(ScriptFile& file, Text& out);
// "get( " + constant name of the float + ", " + the string + " )".
template <typename Text>
void ReadGet(ScriptFile& file, const ConstantsTable& constants, Text& out);
// "random( " + first float + ", " + second float + " )", both in whole form.
template <typename Text>
void ReadRandom(ScriptFile& file, Text& out);
// "tag( " + the string + ", " + constant name of the float + ")".
template <typename Text>
void ReadTag(ScriptFile& file, const ConstantsTable& constants, Text& out);

// Reads a member whose type byte the caller has just read as type, rendering it as a statement
// argument: strings, floats (three decimals), identifiers and vectors as their readers do, the
// get, random and tag expressions between "$" signs. Returns how many members it consumed,
// sub-members included (1, 4 for a vector, 3 for an expression), or 0 for a type code that is
// not a value: then it renders nothing and reads nothing more.
template <typename Text>
int ReadParameterOfType(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                        Text& out);

// One statement argument, its type byte included. See ReadParameterOfType.
template <typename Text>
void ReadParameter(ScriptFile& file, const ConstantsTable& constants, Text& out);

// One side of an if condition, its type byte included: as ReadParameter, but the expressions
// are not put between "$" signs, because the condition as a whole is.
template <typename Text>
void ReadOperand(ScriptFile& file, const ConstantsTable& constants, Text& out);

// The operator of an if condition, its type byte included: 12 bytes in all, whatever the type.
// Types 15 to 18 render as ">", "<", "=" and "!"; any other type renders nothing.
template <typename Text>
void ReadOperator(ScriptFile& file, Text& out);

// --- How the value readers are carried out ----------------------------------------------------
//
// A statement argument is rendered in one of two ways. When the longest member there can be
// lies whole in the buffered chunk (all but the last few hundred bytes of every 64 KiB), it is
// rendered straight from the chunk's bytes through a pointer: one bounds check for the member,
// and the type code dispatched inline. Otherwise its readers take it field by field through
// the checked calls of ScriptFile, which meet the end of the file exactly where reads of one
// byte would. Both render the same text; a std::string (wanted for a rendering on its own, and
// by the tests beside the decoder's buffers) always goes field by field.

namespace detail {

// The number forms, through a pointer into the buffer's room or appended to a string.
template <typename Text>
inline void appendThreeDecimals(float value, Text& out) {
    if constexpr (std::is_same_v<Text, std::string>)
        appendThreeDecimalText(value, out);
    else
        out.setEnd(writeThreeDecimalText(value, out.room(kNumberTextRoom)));
}
template <typename Text>
inline void appendWhole(float value, Text& out) {
    if constexpr (std::is_same_v<Text, std::string>)
        appendWholeText(value, out);
    else
        out.setEnd(writeWholeText(value, out.room(kNumberTextRoom)));
}

// A member rendered from the chunk's bytes: in, where its bytes go on, and out, where its text
// goes on, in room reserved beforehand. Both travel by value, so that they stay in registers:
// stores through a char pointer could change anything in memory, a size kept in a buffer among
// it, which would then be loaded again after every write.
struct Cursor {
    const std::uint8_t* in;
    char* out;
};

// The characters of a text member at c.in (just after its type byte): the size word's first
// byte L counts them and a terminator, which is not examined; L of 0 or 1 means none, and
// still one terminator byte.
inline Cursor textAt(Cursor c) {
    const std::uint8_t length = c.in[3];
    const std::uint8_t* characters = c.in + kRestOfMemberHeader;
    if (length >= 2)
        c.out = TextBuffer::write(
            c.out, std::string_view(reinterpret_cast<const char*>(characters), length - 1u));
    return {characters + (length > 1 ? length : 1), c.out};
}
inline Cursor stringAt(Cursor c) {
    *c.out++ = '"';
    c = textAt(c);
    *c.out++ = '"';
    return c;
}

// The float of a float member at rest, and of a float sub-member at member (its type byte,
// not looked at).
inline float floatRestAt(const std::uint8_t* rest) { return floatAt(rest + kRestOfMemberHeader); }
inline float floatMemberAt(const std::uint8_t* member) { return floatRestAt(member + 1); }

// A constant's name at out, or the whole form of value when no constant has it. A name longer
// than ConstantsTable::kShortName checks its own room in line.
inline char* nameAt(const ConstantsTable& constants, float value, char* out, ReservedLine& line) {
    const std::string_view name = constants.findConstantName(value);
    // A name of 1 to kShortName bytes; no name (size 0) wraps around to the largest size.
    if (name.size() - 1 < ConstantsTable::kShortName) {
        std::memcpy(out, name.data(), ConstantsTable::kShortName);
        return out + name.size();
    }
    if (name.empty()) return writeWholeText(value, out);
    return line.appendCheckedAt(out, name);
}

// The expression of type code type at c.in, without the "$" signs; sub-members follow the
// composite's own 11 bytes, each after a type byte that is not looked at.
inline Cursor expressionAt(std::uint8_t type, Cursor c, const ConstantsTable& constants,
                           ReservedLine& line) {
    const std::uint8_t* sub = c.in + kRestOfFixedMember;
    char* out = c.out;
    if (type == kGetType) {
        out = TextBuffer::write(out, "get( ");
        out = nameAt(constants, floatMemberAt(sub), out, line);
        out = TextBuffer::write(out, ", ");
        c = stringAt({sub + kFloatMemberSize + 1, out});
        c.out = TextBuffer::write(c.out, " )");
        return c;
    }
    if (type == kRandomType) {
        out = TextBuffer::write(out, "random( ");
        out = writeWholeText(floatMemberAt(sub), out);
        out = TextBuffer::write(out, ", ");
        out = writeWholeText(floatMemberAt(sub + kFloatMemberSize), out);
        out = TextBuffer::write(out, " )");
        return {sub + 2 * kFloatMemberSize, out};
    }
    out = TextBuffer::write(out, "tag( ");
    c = stringAt({sub + 1, out});
    out = TextBuffer::write(c.out, ", ");
    out = nameAt(constants, floatMemberAt(c.in), out, line);
    // No space before the closing parenthesis here, unlike get and random.
    *out++ = ')';
    return {c.in + kFloatMemberSize, out};
}

// The member of type code type at c.in (just after its type byte), which lies whole in the
// chunk, into line's room at c.out; members is set to how many members it holds (see
// ReadParameterOfType).
template <bool Wrap>
inline Cursor valueAt(std::uint8_t type, Cursor c, const ConstantsTable& constants,
                      ReservedLine& line, int& members) {
    switch (type) {
        case kFloatType:
            members = 1;
            return {c.in + kRestOfFixedMember, writeThreeDecimalText(floatRestAt(c.in), c.out)};
        case kStringType:
            members = 1;
            return stringAt(c);
        case kIdentifierType:
            members = 1;
            return textAt(c);
        case kVectorType: {
            members = 4;
            const std::uint8_t* x = c.in + kRestOfFixedMember;
            char* out = TextBuffer::write(c.out, "< ");
            out = writeThreeDecimalText(floatMemberAt(x), out);
            *out++ = ' ';
            out = writeThreeDecimalText(floatMemberAt(x + kFloatMemberSize), out);
            *out++ = ' ';
            out = writeThreeDecimalText(floatMemberAt(x + 2 * kFloatMemberSize), out);
            out = TextBuffer::write(out, " >");
            return {x + 3 * kFloatMemberSize, out};
        }
        case kGetType:
        case kRandomType:
        case kTagType: {
            members = 3;
            if constexpr (Wrap) *c.out++ = '$';
            c = expressionAt(type, c, constants, line);
            if constexpr (Wrap) *c.out++ = '$';
            return c;
        }
        default:
            // Not a value: only the type byte is consumed, and the rest of the member is then
            // read as whatever comes next.
            members = 0;
            return c;
    }
}

// The member of type code type at the file's position, which lies whole in the chunk, into
// out: a ReservedLine, or any other text through one of its own.
template <bool Wrap, typename Text>
inline int valueFromChunk(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                          Text& out) {
    if constexpr (std::is_same_v<Text, ReservedLine>) {
        int members;
        const Cursor end =
            valueAt<Wrap>(type, {file.bytes(), out.room(kParameterRoom)}, constants, out, members);
        file.advanceTo(end.in);
        out.setEnd(end.out);
        return members;
    } else {
        ReservedLine line(out, kParameterRoom);
        return valueFromChunk<Wrap>(type, file, constants, line);
    }
}

// The same member read field by field, for a member that may run past the chunk.
template <bool Wrap, typename Text>
int readValueByBytes(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                     Text& out);

template <bool Wrap, typename Text>
inline int readValueOfType(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                           Text& out) {
    if constexpr (!std::is_same_v<Text, std::string>) {
        if (file.available() >= kLongestMemberRest)
            return valueFromChunk<Wrap>(type, file, constants, out);
    }
    return readValueByBytes<Wrap>(type, file, constants, out);
}

template <bool Wrap, typename Text>
inline void readValue(ScriptFile& file, const ConstantsTable& constants, Text& out) {
    if constexpr (!std::is_same_v<Text, std::string>) {
        if (file.available() >= 1 + kLongestMemberRest) {
            const std::uint8_t type = *file.take(1);
            valueFromChunk<Wrap>(type, file, constants, out);
            return;
        }
    }
    readValueByBytes<Wrap>(file.readByte(), file, constants, out);
}

}  // namespace detail

template <typename Text>
inline int ReadParameterOfType(std::uint8_t type, ScriptFile& file,
                               const ConstantsTable& constants, Text& out) {
    return detail::readValueOfType<true>(type, file, constants, out);
}

template <typename Text>
inline void ReadParameter(ScriptFile& file, const ConstantsTable& constants, Text& out) {
    detail::readValue<true>(file, constants, out);
}

template <typename Text>
inline void ReadOperand(ScriptFile& file, const ConstantsTable& constants, Text& out) {
    detail::readValue<false>(file, constants, out);
}

template <typename Text>
inline void ReadOperator(ScriptFile& file, Text& out) {
    std::uint8_t type;
    if (const std::uint8_t* member = file.take(1 + detail::kRestOfFixedMember)) {
        type = member[0];
    } else {
        type = file.readByte();
        file.skip(detail::kRestOfFixedMember);
    }
    // 15 to 18 are ">", "<", "=" and "!"; any other code renders nothing.
    if (type >= kGreaterType && type <= kNotType) out.push_back("><=!"[type - kGreaterType]);
}

}  // namespace korvel
