// The member readers: what each renders and exactly how many bytes it consumes.

#include "decoder/values.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/script_builder.h"

namespace korvel {
namespace {

using testing::ScriptBuilder;

// Marks where a reader must stop: the byte after the member.
constexpr char kSentinel = '\x5A';

// The bytes a builder made, without the file header it starts with.
std::string memberBytes(const ScriptBuilder& builder) { return builder.bytes().substr(8); }

// Runs read over bytes followed by the sentinel; checks that it stopped exactly before it and
// returns what it appended (to a text that already held something). Reads once into a
// std::string and once into the decoder's TextBuffer, whose numbers are written through a
// pointer: both must give the same text.
template <typename Text, typename Read>
std::string readInto(const std::string& bytes, Read read) {
    // The sentinel goes on after the member, so a reader that takes one byte too many eats it and
    // the check below finds no byte left to read.
    const std::string input = bytes + kSentinel;
    ScriptFile file = ScriptFile::fromMemory(input);
    Text out;
    out.append(std::string_view("@"));
    read(file, out);
    // Both checks are needed. In the "abZ" case the member's own last byte is 'Z', which is 0x5A
    // too: a reader that stopped one byte short would pass this line, and only atEnd would show
    // the byte left over.
    EXPECT_EQ(file.readByte(), static_cast<std::uint8_t>(kSentinel)) << "stopped elsewhere";
    EXPECT_TRUE(file.atEnd());
    // Built from pointer and length, which both kinds of text offer, so a zero byte inside the
    // output is kept and compared.
    const std::string text(std::string_view(out.data(), out.size()));
    EXPECT_EQ(text.substr(0, 1), "@") << "replaced instead of appending";
    // Drops the "@". If read had emptied the text, substr(1) would throw std::out_of_range here,
    // after the failure above was recorded.
    return text.substr(1);
}

template <typename Read>
std::string readAll(const std::string& bytes, Read read) {
    // Read is called once for each kind of text, so callers pass lambdas with an auto& text
    // parameter.
    const std::string text = readInto<std::string>(bytes, read);
    EXPECT_EQ(readInto<TextBuffer>(bytes, read), text) << "the two kinds of text differ";
    return text;
}

// Every proper prefix of bytes makes read fail with the read error.
template <typename Read>
void expectEveryCutFails(const std::string& bytes, Read read) {
    // Runs from 0 bytes to one less than the whole, which is left out because it must succeed. An
    // empty bytes would check nothing.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::string cut = bytes.substr(0, size);
        ScriptFile file = ScriptFile::fromMemory(cut);
        std::string out;
        try {
            read(file, out);
            // Does not stop the loop, so one run reports each cut that fails to raise the error.
            // What was appended to out before the error is not checked.
            ADD_FAILURE() << "no error after a cut at " << size << " of " << bytes.size();
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), kReadBeyondEnd);
        }
    }
}

// GoogleTest makes a new fixture for each test, so the two names below are the only ones each test
// adds.
class ValuesTest : public ::testing::Test {
  protected:
    ValuesTest() {
        constants.AddConstant("THREE", 3.0f);
        constants.AddConstant("ZERO", 0.0f);
    }

    // These two wrappers pass the table along and leave the kind of text open, so that readAll can
    // use them for both.
    template <typename Text>
    void readParameter(ScriptFile& file, Text& out) const {
        ReadParameter(file, constants, out);
    }
    template <typename Text>
    void readOperand(ScriptFile& file, Text& out) const {
        ReadOperand(file, constants, out);
    }

    ConstantsTable constants;
};

// The two renderings differ only for get, random and tag, where the parameter form stands between
// dollar signs.
struct ValueCase {
    const char* name;
    std::string bytes;
    std::string parameter;  // what ReadParameter renders
    std::string operand;    // what ReadOperand renders
};

// The length L of a string or identifier counts its terminator: L = 3 over "abZ" renders ab, and
// the third byte is consumed unseen. Numbers in get, random and tag show a table name or else the
// whole form, so 3 gives THREE while 2.5 gives 3. In random even a value of 3 would need its own
// case here, since none of these uses a number that has a name.
std::vector<ValueCase> valueCases() {
    using S = ScriptBuilder;
    // NaN compares unequal to every value, itself included, while -0.0f equals 0.0f; the two get
    // cases below rest on this.
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"string", memberBytes(S().string("ab")), "\"ab\"", "\"ab\""},
        {"string copies quotes and control bytes unescaped",
         memberBytes(S().string(std::string("a\"\r\n\t\x01\xFF", 7))),
         std::string("\"a\"\r\n\t\x01\xFF\"", 9), std::string("\"a\"\r\n\t\x01\xFF\"", 9)},
        {"string with L = 1", memberBytes(S().textMember(4, 1, std::string(1, '\0'))), "\"\"",
         "\"\""},
        {"string with L = 0 still reads its terminator", memberBytes(S().textMember(4, 0, "x")),
         "\"\"", "\"\""},
        {"string terminator is not examined", memberBytes(S().textMember(4, 3, "abZ")), "\"ab\"",
         "\"ab\""},
        {"string of 254 characters", memberBytes(S().string(std::string(254, 'q'))),
         "\"" + std::string(254, 'q') + "\"", "\"" + std::string(254, 'q') + "\""},
        {"identifier", memberBytes(S().identifier("ab")), "ab", "ab"},
        {"identifier with L = 0", memberBytes(S().textMember(7, 0, "x")), "", ""},
        {"float", memberBytes(S().floatMember(2.0f)), "2.000", "2.000"},
        {"float bytes least significant first", memberBytes(S().floatBits(0x3F800000)), "1.000",
         "1.000"},
        {"float ignores its size word", memberBytes(S().floatMember(-0.0004f, 9)), "-0.000",
         "-0.000"},
        {"float NaN", memberBytes(S().floatBits(0xFFC00001)), "Nan", "Nan"},
        {"vector", memberBytes(S().vector(0.0f, 90.0f, 0.0f)), "< 0.000 90.000 0.000 >",
         "< 0.000 90.000 0.000 >"},
        // Sub-members are floats by position: their type bytes are never looked at.
        {"vector ignores sub-member types",
         memberBytes(S().memberHead(14).memberHead(4).memberHead(99).floatMember(-1.5f)),
         "< 0.000 0.000 -1.500 >", "< 0.000 0.000 -1.500 >"},
        {"get with a named constant", memberBytes(S().get(3.0f, "door")),
         "$get( THREE, \"door\" )$", "get( THREE, \"door\" )"},
        {"get without a name shows the whole form", memberBytes(S().get(2.5f, "")),
         "$get( 3, \"\" )$", "get( 3, \"\" )"},
        {"get of negative zero finds the name of zero", memberBytes(S().get(-0.0f, "z")),
         "$get( ZERO, \"z\" )$", "get( ZERO, \"z\" )"},
        {"get of NaN matches no name", memberBytes(S().get(kNan, "n")), "$get( Nan, \"n\" )$",
         "get( Nan, \"n\" )"},
        {"get ignores sub-member types",
         memberBytes(S().memberHead(36).memberHead(7).textMember(6, 2, std::string_view("s\0", 2))),
         "$get( ZERO, \"s\" )$", "get( ZERO, \"s\" )"},
        {"random in whole form", memberBytes(S().random(0.5f, 2.5f)), "$random( 1, 3 )$",
         "random( 1, 3 )"},
        {"random of negative values", memberBytes(S().random(-0.4f, -2.5f)), "$random( -0, -3 )$",
         "random( -0, -3 )"},
        {"tag has no space before its parenthesis", memberBytes(S().tag("door", 3.0f)),
         "$tag( \"door\", THREE)$", "tag( \"door\", THREE)"},
        {"tag without a name", memberBytes(S().tag("", 7.0f)), "$tag( \"\", 7)$", "tag( \"\", 7)"},
    };
}

TEST_F(ValuesTest, RendersEveryKindAndStopsAtItsEnd) {
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        // Each case is read four times: as parameter and as operand, each into both kinds of text.
        EXPECT_EQ(readAll(c.bytes, [&](ScriptFile& f, auto& o) { readParameter(f, o); }),
                  c.parameter);
        EXPECT_EQ(readAll(c.bytes, [&](ScriptFile& f, auto& o) { readOperand(f, o); }), c.operand);
    }
}

TEST_F(ValuesTest, EveryCutInsideAMemberIsAReadError) {
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        // Cuts are tried through ReadParameter alone, and only into a std::string.
        expectEveryCutFails(c.bytes, [&](ScriptFile& f, auto& o) { readParameter(f, o); });
    }
}

// A type code that is not a value renders nothing and consumes only the type byte, whatever
// follows; operator codes are not values either.
TEST_F(ValuesTest, UnexpectedTypeCodeConsumesOnlyItsTypeByte) {
    // 15 and 18 are codes that ReadOperator renders, as > and !.
    for (const int type : {0, 1, 5, 8, 15, 18, 19, 35, 38, 50, 255}) {
        SCOPED_TRACE(type);
        // With nothing but the type byte before the sentinel, reading any further would consume
        // the sentinel and fail in readInto.
        const std::string bytes(1, static_cast<char>(type));
        EXPECT_EQ(readAll(bytes, [&](ScriptFile& f, auto& o) { readParameter(f, o); }), "");
        EXPECT_EQ(readAll(bytes, [&](ScriptFile& f, auto& o) { readOperand(f, o); }), "");
    }
}

TEST(ReadOperator, RendersOneCharacterAndAlwaysConsumesTwelveBytes) {
    // The last four codes render nothing yet still take all twelve bytes, unlike an unexpected
    // code in ReadParameter, which takes one.
    const std::pair<int, const char*> cases[] = {
        {15, ">"}, {16, "<"}, {17, "="}, {18, "!"}, {19, ""}, {0, ""}, {6, ""}, {255, ""},
    };
    for (const auto& [type, text] : cases) {
        SCOPED_TRACE(type);
        const std::string bytes = memberBytes(ScriptBuilder().filler(0xEE).op(type));
        // Ends the test on a wrong length, because the checks below would then measure some other
        // member size.
        ASSERT_EQ(bytes.size(), 12u);
        EXPECT_EQ(readAll(bytes, [](ScriptFile& f, auto& o) { ReadOperator(f, o); }), text);
        expectEveryCutFails(bytes, [](ScriptFile& f, auto& o) { ReadOperator(f, o); });
    }
}

TEST(ReadFloat, KeepsEveryBitAndIgnoresTheUnusedBytes) {
    // One, negative zero, a NaN and the smallest subnormal: values that a conversion or arithmetic
    // on the way could change.
    for (const std::uint32_t bits : {0x3F800000u, 0x80000000u, 0x7F800001u, 0x00000001u}) {
        const std::string input = memberBytes(ScriptBuilder().filler(0xFF).floatBits(bits));
        // ReadFloat starts after the type byte, so substr(1) skips it. The view points into input,
        // which must therefore stay a named variable.
        ScriptFile file = ScriptFile::fromMemory(std::string_view(input).substr(1));
        // Compared as bits, since a NaN never equals itself as a float and negative zero would
        // pass for zero.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ReadFloat(file)), bits);
        EXPECT_TRUE(file.atEnd());
    }
}

TEST(ReadWholeText, RoundsHalvesAwayFromZero) {
    // 2.5 tells this rounding from half-to-even, which would give 2. -0.4 rounds to zero but keeps
    // its sign, hence "-0".
    const std::pair<float, const char*> cases[] = {
        {2.5f, "3"}, {-2.5f, "-3"}, {2.75f, "3"}, {-0.4f, "-0"}, {4.0f, "4"}};
    for (const auto& [value, text] : cases) {
        // As with ReadFloat, the type byte is cut off first.
        const std::string bytes = memberBytes(ScriptBuilder().floatMember(value)).substr(1);
        EXPECT_EQ(readAll(bytes, [](ScriptFile& f, auto& o) { ReadWholeText(f, o); }), text);
    }
}

}  // namespace
}  // namespace korvel
