#include "tests/support/reference_decoder.h"

#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/support/exact_decimal.h"

// Written for being obviously right, not fast: every byte goes through readByte, every text is
// a std::string built by appends, and a line goes into the list only once its block has been
// read to the end.

namespace korvel::testing {
namespace {

// Thrown by a read past the last byte of the script.
struct EndOfScript {};

class Reference {
  public:
    Reference(std::string_view script, const ConstantsTable& constants)
        : script_(script), constants_(constants) {}

    void decode(std::string_view shownPath);

    std::vector<std::string> lines;
    std::size_t unknownCodes = 0;

  private:
    // --- bytes -----------------------------------------------------------------------------

    bool atEnd() const { return at_ >= script_.size(); }
    std::uint8_t readByte() {
        if (atEnd()) throw EndOfScript{};
        return static_cast<std::uint8_t>(script_[at_++]);
    }
    void skip(int count) {
        for (int i = 0; i < count; ++i) readByte();
    }

    // --- members -----------------------------------------------------------------------------
    // Each is entered after the member's type byte has been read.

    // The rest of a float member: the rest of the type word, the size word, then the 4 bytes
    // of the value, least significant first. Returns the value's bits.
    std::uint32_t floatBits() {
        skip(7);
        std::uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8) bits |= std::uint32_t{readByte()} << shift;
        return bits;
    }
    // A float sub-member, whose type byte is read and not looked at.
    std::uint32_t floatSubMember() {
        readByte();
        return floatBits();
    }

    // The rest of a text member: L from the size word's first byte, L - 1 characters when L is
    // 2 or more, then one terminator byte that is not looked at.
    std::string text() {
        skip(3);
        const int length = readByte();
        skip(3);
        std::string characters;
        for (int i = 1; i < length; ++i) characters.push_back(static_cast<char>(readByte()));
        readByte();
        return characters;
    }
    std::string quoted() {
        std::string string = "\"";
        string += text();
        string += "\"";
        return string;
    }
    // A string sub-member, whose type byte is read and not looked at.
    std::string quotedSubMember() {
        readByte();
        return quoted();
    }

    // The name of the first entry from the head whose value equals the float and whose name is
    // not empty; without one, the float's whole form. Float equality: +0 equals -0, a NaN
    // equals nothing.
    std::string constantName(std::uint32_t bits) {
        const float value = std::bit_cast<float>(bits);
        for (const ConstListDescr* entry = constants_.head(); entry != nullptr; entry = entry->Next)
            if (entry->Value == value && !entry->Name.empty()) return entry->Name;
        return referenceWholeText(bits);
    }

    // The composite members: 11 bytes of their own (the rest of the header and 4 unused data
    // bytes), then their sub-members.
    std::string vector() {
        skip(11);
        const std::string x = referenceThreeDecimalText(floatSubMember());
        const std::string y = referenceThreeDecimalText(floatSubMember());
        const std::string z = referenceThreeDecimalText(floatSubMember());
        return "< " + x + " " + y + " " + z + " >";
    }
    std::string get() {
        skip(11);
        const std::string name = constantName(floatSubMember());
        const std::string string = quotedSubMember();
        return "get( " + name + ", " + string + " )";
    }
    std::string random() {
        skip(11);
        const std::string low = referenceWholeText(floatSubMember());
        const std::string high = referenceWholeText(floatSubMember());
        return "random( " + low + ", " + high + " )";
    }
    std::string tag() {
        skip(11);
        const std::string string = quotedSubMember();
        const std::string name = constantName(floatSubMember());
        return "tag( " + string + ", " + name + ")";
    }

    // A member whose type byte has been read as type, rendered as an argument; the expressions
    // between "$" signs when wrapped. count is set to the members it took, sub-members
    // included, and to 0 for a type that is no value: then only the type byte was read.
    std::string value(std::uint8_t type, bool wrapped, int& count) {
        const std::string dollar = wrapped ? "$" : "";
        count = 1;
        switch (type) {
            case 4:
                return quoted();
            case 6:
                return referenceThreeDecimalText(floatBits());
            case 7:
                return text();
            case 14:
                count = 4;
                return vector();
            case 36:
                count = 3;
                return dollar + get() + dollar;
            case 37:
                count = 3;
                return dollar + random() + dollar;
            case 49:
                count = 3;
                return dollar + tag() + dollar;
            default:
                count = 0;
                return "";
        }
    }
    std::string parameter() {
        int count = 0;
        return value(readByte(), true, count);
    }
    std::string operand() {
        int count = 0;
        return value(readByte(), false, count);
    }
    // A float member shown by its constant name, whatever its type byte says.
    std::string constant() {
        readByte();
        return constantName(floatBits());
    }
    // The operator of an if: a type byte and 11 bytes more, whatever the type.
    std::string comparison() {
        const std::uint8_t type = readByte();
        skip(11);
        switch (type) {
            case 15:
                return ">";
            case 16:
                return "<";
            case 17:
                return "=";
            case 18:
                return "!";
            default:
                return "";
        }
    }

    // --- statements --------------------------------------------------------------------------
    // Each is entered after the statement code; the block header has 8 more bytes.

    void add(const std::string& line) { lines.push_back(line); }

    void oneParameter(const std::string& name) {
        skip(8);
        const std::string first = parameter();
        add(indent_ + name + " ( " + first + " );");
    }
    void twoParameters(const std::string& name) {
        skip(8);
        const std::string first = parameter();
        const std::string second = parameter();
        add(indent_ + name + " ( " + first + ", " + second + " );");
    }
    void declare() {
        skip(8);
        const std::string first = constant();
        const std::string second = parameter();
        add(indent_ + "declare ( " + first + ", " + second + " );");
    }
    void flush() {
        skip(8);
        add(indent_ + "flush (   );");
    }

    // A block opening whose header line is header, once its members are read.
    void open(const std::string& header) {
        add("");
        add(indent_ + header);
        add(indent_ + "{");
        indent_.push_back('\t');
    }
    void blockEnd() {
        skip(8);
        if (!indent_.empty()) indent_.pop_back();
        add(indent_ + "}");
        add("");
    }

    // camera and move: the count from the block header, then members while the count says
    // there are more and the script has more. A vector counts 4, an expression 3, anything
    // else 1; a type that is no value gets its separator and nothing else.
    int memberCount() {
        skip(3);
        const int count = readByte();
        skip(4);
        return count;
    }
    std::string members(int remaining, bool separatorDue) {
        std::string text;
        while (remaining > 0 && !atEnd()) {
            if (separatorDue) text += ", ";
            separatorDue = true;
            int count = 0;
            text += value(readByte(), true, count);
            remaining -= count > 1 ? count : 1;
        }
        return text;
    }
    void camera() {
        const int count = memberCount();
        const std::string first = constant();  // read whatever the count says
        const std::string rest = members(count - 1, true);
        add(indent_ + "camera ( " + first + rest + " );");
    }
    void move() {
        const int count = memberCount();
        const std::string list = members(count, false);
        add(indent_ + "move ( " + list + " );");
    }

    // Decodes the block of a known statement code; false for a code the format does not know.
    bool statement(std::uint8_t code);

    std::string_view script_;
    std::size_t at_ = 0;
    const ConstantsTable& constants_;
    std::string indent_;
};

bool Reference::statement(std::uint8_t code) {
    // The one-line statements of one or two parameters, by code.
    static const std::map<std::uint8_t, std::string> kOneParameter = {
        {23, "wait"},  {42, "do"},   {32, "run"}, {33, "kill"},   {34, "remove"},
        {29, "print"}, {44, "free"}, {30, "use"}, {46, "signal"}, {47, "waitsignal"},
    };
    static const std::map<std::uint8_t, std::string> kTwoParameters = {
        {20, "sound"},
        {22, "rotate"},
        {48, "play"},
        {26, "set"},
    };
    if (kOneParameter.count(code) != 0) {
        oneParameter(kOneParameter.at(code));
        return true;
    }
    if (kTwoParameters.count(code) != 0) {
        twoParameters(kTwoParameters.at(code));
        return true;
    }
    switch (code) {
        case 43:
            declare();
            return true;
        case 31:
            flush();
            return true;
        case 41: {
            skip(8);
            const std::string p = parameter();
            open("task ( " + p + " )");
            return true;
        }
        case 19: {
            skip(8);
            const std::string p = parameter();
            const std::string c = constant();
            open("affect ( " + p + ", " + c + " )");
            return true;
        }
        case 38: {
            skip(8);
            const std::string left = operand();
            const std::string op = comparison();
            const std::string right = operand();
            open("if ( $" + left + " " + op + " " + right + "$ )");
            return true;
        }
        case 39:
            skip(8);
            open("else (  )");
            return true;
        case 27: {
            skip(8);
            const std::string p = parameter();
            open("loop ( " + p + " )");
            return true;
        }
        case 25:
            blockEnd();
            return true;
        case 35:
            camera();
            return true;
        case 21:
            move();
            return true;
        default:
            return false;
    }
}

void Reference::decode(std::string_view shownPath) {
    add("// Generated by Korvel v1.0");
    add("// Decompiled from file \"" + std::string(shownPath) + "\"");
    add("");
    skip(8);
    bool previousUnknown = false;
    while (!atEnd()) {
        const std::uint8_t code = readByte();
        if (statement(code)) {
            previousUnknown = false;
            continue;
        }
        // The code in a field of two characters, after the marker or, within a run, a space.
        std::string number = std::to_string(code);
        if (number.size() < 2) number = " " + number;
        lines.back() += (previousUnknown ? " " : " *** UNKNOWN COMMAND OR ERROR: ") + number;
        previousUnknown = true;
        ++unknownCodes;
    }
}

}  // namespace

ReferenceDecoded referenceDecode(std::string_view script, std::string_view shownPath,
                                 const ConstantsTable& constants) {
    Reference reference(script, constants);
    ReferenceDecoded decoded;
    try {
        reference.decode(shownPath);
    } catch (const EndOfScript&) {
        decoded.error = "Read beyond end of file";
    }
    for (const std::string& line : reference.lines) decoded.text += line + "\r\n";
    decoded.lines = reference.lines.size();
    decoded.unknownCodes = reference.unknownCodes;
    return decoded;
}

}  // namespace korvel::testing
