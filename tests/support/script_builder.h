#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::testing {

// Type codes of members in a compiled script.
enum MemberType : std::uint8_t {
    kString = 4,
    kFloat = 6,
    kIdentifier = 7,
    kVector = 14,
    kGreater = 15,
    kLess = 16,
    kEqual = 17,
    kNot = 18,
    kGet = 36,
    kRandom = 37,
    kTag = 49,
};

// Builds the bytes of a compiled script, so that a test reads as the script it means:
//   ScriptBuilder().block(23).floatMember(2).bytes()
// is the 8-byte file header followed by one wait block with the float 2 as its member.
// Of every 4-byte word only the first byte carries the value; the builder fills the other
// three with the filler byte (0 unless set), so tests can show those bytes are never looked at.
class ScriptBuilder {
public:
    // Starts with an 8-byte file header of zeros.
    ScriptBuilder();

    // Sets the byte written into the three unused bytes of every following word, and into the
    // flag byte of blocks.
    ScriptBuilder& filler(std::uint8_t byte);

    // A block header: code word, count word (member count in its first byte), flag byte.
    ScriptBuilder& block(std::uint8_t code, std::uint8_t count = 0);

    // A text member of the given type; L is the text's size plus one (its terminator).
    ScriptBuilder& string(std::string_view text);
    ScriptBuilder& identifier(std::string_view text);
    // A text member with its size word's first byte L and data given as they are.
    ScriptBuilder& textMember(std::uint8_t type, std::uint8_t length, std::string_view data);

    // A float member: type word, size word (first byte 4 unless given), 4 bytes little-endian.
    ScriptBuilder& floatMember(float value, std::uint8_t sizeByte = 4);
    ScriptBuilder& floatBits(std::uint32_t bits);

    // Composite members with their sub-members.
    ScriptBuilder& vector(float x, float y, float z);
    ScriptBuilder& get(float constant, std::string_view text);
    ScriptBuilder& random(float low, float high);
    ScriptBuilder& tag(std::string_view text, float constant);

    // An operator member (types 15 to 18, or any other code): 12 bytes in all.
    ScriptBuilder& op(std::uint8_t type);

    // The header of a member of any type followed by 4 data bytes (an empty composite head).
    ScriptBuilder& memberHead(std::uint8_t type);

    // Bytes as they are.
    ScriptBuilder& raw(std::string_view bytes);
    ScriptBuilder& byte(std::uint8_t value);

    const std::string& bytes() const { return bytes_; }
    // Where each block() so far put its code byte, in order.
    const std::vector<std::size_t>& blockOffsets() const { return blockOffsets_; }
    // The offset the next byte goes to.
    std::size_t size() const { return bytes_.size(); }
    // Writes the bytes to path; throws std::runtime_error when that fails.
    void writeTo(const std::string& path) const;

private:
    ScriptBuilder& word(std::uint8_t first);
    ScriptBuilder& floatData(std::uint32_t bits);

    std::string bytes_;
    std::vector<std::size_t> blockOffsets_;
    std::uint8_t filler_ = 0;
};

}  // namespace korvel::testing
