/*
 * Appends the pieces of a test script to one byte string, so the order of chained calls is the
 * order of the bytes. Composite members are built from the same word, float and string steps as
 * plain ones. The member count passed to block is written as given, so the caller has to keep it
 * in step with the members that follow.
 */
#include "tests/support/script_builder.h"

#include <bit>
#include <fstream>
#include <stdexcept>

namespace korvel::testing {

// Parentheses matter: braces would give a string of two characters, 8 and 0.
ScriptBuilder::ScriptBuilder() : bytes_(8, '\0') {}

ScriptBuilder& ScriptBuilder::filler(std::uint8_t byte) {
    filler_ = byte;
    return *this;
}

ScriptBuilder& ScriptBuilder::word(std::uint8_t first) {
    bytes_.push_back(static_cast<char>(first));
    bytes_.append(3, static_cast<char>(filler_));
    return *this;
}

ScriptBuilder& ScriptBuilder::block(std::uint8_t code, std::uint8_t count) {
    // Taken before the code word is appended, so it points at the code byte: 8 for a first block
    // straight after the header.
    blockOffsets_.push_back(bytes_.size());
    word(code);
    word(count);
    bytes_.push_back(static_cast<char>(filler_));
    return *this;
}

ScriptBuilder& ScriptBuilder::textMember(std::uint8_t type, std::uint8_t length,
                                         std::string_view data) {
    word(type);
    word(length);
    bytes_.append(data);
    return *this;
}

// The length has one byte, so text can have at most 254 characters; "abc" gives length 4.
ScriptBuilder& ScriptBuilder::string(std::string_view text) {
    return textMember(kString, static_cast<std::uint8_t>(text.size() + 1),
                      std::string(text) + '\0');
}

ScriptBuilder& ScriptBuilder::identifier(std::string_view text) {
    return textMember(kIdentifier, static_cast<std::uint8_t>(text.size() + 1),
                      std::string(text) + '\0');
}

ScriptBuilder& ScriptBuilder::floatData(std::uint32_t bits) {
    // Lowest byte first on any host: 2.0f, bits 0x40000000, becomes 00 00 00 40.
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>(bits >> shift));
    return *this;
}

ScriptBuilder& ScriptBuilder::floatMember(float value, std::uint8_t sizeByte) {
    word(kFloat);
    word(sizeByte);
    return floatData(std::bit_cast<std::uint32_t>(value));
}

ScriptBuilder& ScriptBuilder::floatBits(std::uint32_t bits) {
    word(kFloat);
    word(4);
    return floatData(bits);
}

ScriptBuilder& ScriptBuilder::memberHead(std::uint8_t type) {
    word(type);
    word(4);
    // These four bytes are zeros whatever the filler is.
    return floatData(0);
}

ScriptBuilder& ScriptBuilder::vector(float x, float y, float z) {
    return memberHead(kVector).floatMember(x).floatMember(y).floatMember(z);
}

ScriptBuilder& ScriptBuilder::get(float constant, std::string_view text) {
    return memberHead(kGet).floatMember(constant).string(text);
}

ScriptBuilder& ScriptBuilder::random(float low, float high) {
    return memberHead(kRandom).floatMember(low).floatMember(high);
}

ScriptBuilder& ScriptBuilder::tag(std::string_view text, float constant) {
    return memberHead(kTag).string(text).floatMember(constant);
}

ScriptBuilder& ScriptBuilder::op(std::uint8_t type) { return memberHead(type); }

ScriptBuilder& ScriptBuilder::raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

ScriptBuilder& ScriptBuilder::byte(std::uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

void ScriptBuilder::writeTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    // A failed open or write leaves the stream failed, so this one check covers them too.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace korvel::testing
