#pragma once

#include <cstdint>
#include <string>

#include "constants/constants_table.h"
#include "decoder/script_file.h"

namespace korvel {

// The readers of one member of a compiled script. A member is a type word, a size word and its
// data; of each word only the first byte counts. The caller has always read the member's type
// byte already (to choose the reader, or to discard it where the kind is fixed by position);
// a reader consumes the rest: 3 bytes of the type word, the size word and the data, and for the
// composite kinds their sub-members as well. None of them tests for the end of the file: running
// out of bytes throws "Read beyond end of file" from inside the reader.
//
// The readers append their rendering to out rather than return a new string, so that a
// statement's line is built in one buffer without temporaries.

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
void ReadString(ScriptFile& file, std::string& out);
// An identifier member: its characters, bare.
void ReadIdentifier(ScriptFile& file, std::string& out);

// A float member in three-decimal form ("2.500") and in whole form ("3").
void ReadFloatText(ScriptFile& file, std::string& out);
void ReadWholeText(ScriptFile& file, std::string& out);

// "< x y z >", each component in three-decimal form.
void ReadVector(ScriptFile& file, std::string& out);
// "get( " + constant name of the float + ", " + the string + " )".
void ReadGet(ScriptFile& file, const ConstantsTable& constants, std::string& out);
// "random( " + first float + ", " + second float + " )", both in whole form.
void ReadRandom(ScriptFile& file, std::string& out);
// "tag( " + the string + ", " + constant name of the float + ")".
void ReadTag(ScriptFile& file, const ConstantsTable& constants, std::string& out);

// Reads a member whose type byte the caller has just read as type, rendering it as a statement
// argument: strings, floats (three decimals), identifiers and vectors as their readers do, the
// get, random and tag expressions between "$" signs. Returns how many members it consumed,
// sub-members included (1, 4 for a vector, 3 for an expression), or 0 for a type code that is
// not a value: then it renders nothing and reads nothing more.
int ReadParameterOfType(std::uint8_t type, ScriptFile& file, const ConstantsTable& constants,
                        std::string& out);

// One statement argument, its type byte included. See ReadParameterOfType.
void ReadParameter(ScriptFile& file, const ConstantsTable& constants, std::string& out);

// One side of an if condition, its type byte included: as ReadParameter, but the expressions
// are not put between "$" signs, because the condition as a whole is.
void ReadOperand(ScriptFile& file, const ConstantsTable& constants, std::string& out);

// The operator of an if condition, its type byte included: 12 bytes in all, whatever the type.
// Types 15 to 18 render as ">", "<", "=" and "!"; any other type renders nothing.
void ReadOperator(ScriptFile& file, std::string& out);

}  // namespace korvel
