#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "constants/constants_table.h"
#include "constants/number_text.h"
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

// Type codes of members.
enum MemberTypeCode : std::uint8_t {
    kStringType = 4,
    kFloatType = 6,
    kIdentifierType = 7,
    kVectorType = 14,
    kGreaterType = 15,
    kLessType = 16,
    kEqualType = 17,
    kNotType = 18,
    kGetType = 36,
    kRandomType = 37,
    kTagType = 49,
};

// A float member: skips 7 bytes and returns the single-precision value stored in the next 4,
// least significant byte first. 11 bytes whatever the size word says.
float ReadFloat(ScriptFile& file);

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

}  // namespace korvel
