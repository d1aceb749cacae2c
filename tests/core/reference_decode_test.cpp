// The decoder against the plain reference decoder of tests/support, which shares none of its
// readers, renderers or buffers: the fuzz seed corpus, seeded random scripts (whole statements
// with members of every kind, and byte noise), worst cases (long texts, deep nesting, long runs
// of unknown codes, names of 64 KiB) and every truncation of a few small scripts, each with and
// without a constants table. Text, error, line count and unknown codes must agree exactly.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "constants/constants_table.h"
#include "tests/support/awkward_constants.h"
#include "tests/support/decode_text.h"
#include "tests/support/random.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/script_builder.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::ReferenceDecoded;
using testing::ScriptBuilder;

// The decode of a script by both decoders, as one comparison: where the texts part, it shows a
// few lines around the first difference rather than texts of megabytes.
::testing::AssertionResult agree(const testing::Decoded& real, const ReferenceDecoded& reference) {
    if (real.text != reference.text) {
        std::size_t at = 0;
        while (at < real.text.size() && at < reference.text.size() &&
               real.text[at] == reference.text[at])
            ++at;
        const std::size_t from = at < 120 ? 0 : at - 120;
        return ::testing::AssertionFailure()
               << "texts differ from byte " << at << " (" << real.text.size() << " bytes against "
               << reference.text.size()
               << ")\n  decoder:   " << ::testing::PrintToString(real.text.substr(from, 240))
               << "\n  reference: " << ::testing::PrintToString(reference.text.substr(from, 240));
    }
    if (real.error != reference.error)
        return ::testing::AssertionFailure()
               << "error \"" << real.error << "\" against \"" << reference.error << "\"";
    if (real.lines != reference.lines)
        return ::testing::AssertionFailure() << real.lines << " lines against " << reference.lines;
    // The count of unknown codes is known only of a decode that reached the end of the script.
    if (reference.error.empty() && real.unknownCodes != reference.unknownCodes)
        return ::testing::AssertionFailure()
               << real.unknownCodes << " unknown codes against " << reference.unknownCodes;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult decodesAlike(std::string_view bytes, const ConstantsTable& constants) {
    return agree(testing::decodeBytes(bytes, constants),
                 testing::referenceDecode(bytes, "s.ibi", constants));
}

// Named floats, as the generated scripts use them: the values awkwardConstants() names.
const std::vector<float> kNamedValues = {0.0f, 1.0f,    2.0f,  90.0f, -1.0f,
                                         0.5f, 1000.0f, 3.25f, 4.0f,  8.0f};

const ConstantsTable& someConstants() { return testing::awkwardConstants(); }

const ConstantsTable& noConstants() {
    static const ConstantsTable table;
    return table;
}

using testing::Random;

// Scripts made of whole statements, each with members of random kinds, so that every handler
// meets every value reader; with a few faults mixed in: members of the wrong type, sub-members
// with any type byte, texts whose L is 0, 1 or 255, member counts that are wrong, runs of
// unknown bytes, unbalanced block ends.
class ScriptMaker {
  public:
    explicit ScriptMaker(std::uint64_t seed) : rng_(seed) {}

    // A script of at least size bytes after its header.
    std::string make(std::size_t size) {
        ScriptBuilder script;
        script.filler(rng_.percent(70) ? 0 : static_cast<std::uint8_t>(rng_.next()));
        while (script.bytes().size() < size + 8) statement(script);
        return script.bytes();
    }

    // The bits of a float as scripts hold them, or of any float at all.
    std::uint32_t floatBits() {
        switch (rng_.below(7)) {
            case 0:
                return std::bit_cast<std::uint32_t>(
                    kNamedValues[rng_.below(static_cast<std::uint32_t>(kNamedValues.size()))]);
            case 1:  // whole numbers, halves and eighths: the ties of the whole form
                return std::bit_cast<std::uint32_t>(
                    static_cast<float>(static_cast<int>(rng_.below(200001)) - 100000) / 8.0f);
            case 2:  // thousandths and their halves: the ties of the three-decimal form
                return std::bit_cast<std::uint32_t>(
                    static_cast<float>(static_cast<int>(rng_.below(2000001)) - 1000000) / 2000.0f);
            case 3:  // neighbours of those
                return std::bit_cast<std::uint32_t>(static_cast<float>(rng_.below(100000)) /
                                                    16.0f) +
                       rng_.below(3) - 1;
            case 4: {  // the edges: zeros, 10^18, 2^120, the largest and smallest, infinities,
                       // quiet and signalling NaNs
                static constexpr std::uint32_t kEdges[] = {
                    0x00000000, 0x80000000, 0x5D5E0B6B, 0x5D5E0B6A, 0x7B800000, 0x7B7FFFFF,
                    0x7F7FFFFF, 0x00800000, 0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000,
                    0x7FC00000, 0xFFC00000, 0x7F800001, 0x3A03126F, 0xBA83126F, 0x3D800000};
                return kEdges[rng_.below(std::size(kEdges))];
            }
            default:  // any bits
                return static_cast<std::uint32_t>(rng_.next());
        }
    }

    std::string text() {
        static constexpr char kCharacters[] = "abcXYZ019 _,()$\"<>\t\r\n\x01\x7F\x80\xFF";
        std::size_t length = rng_.percent(10) ? 254 : rng_.below(rng_.percent(20) ? 255 : 12);
        std::string characters;
        for (std::size_t i = 0; i < length; ++i)
            characters.push_back(kCharacters[rng_.below(sizeof kCharacters)]);  // '\0' included
        return characters;
    }

    // A text member of the given type: mostly well formed, sometimes with L of 0 or 1 and one
    // byte of data, and a terminator that is not always zero.
    void textMember(ScriptBuilder& script, std::uint8_t type) {
        if (rng_.percent(5)) {
            script.textMember(type, static_cast<std::uint8_t>(rng_.below(2)),
                              std::string(1, static_cast<char>(rng_.next())));
            return;
        }
        const std::string characters = text();
        const char terminator = rng_.percent(80) ? '\0' : static_cast<char>(rng_.next());
        script.textMember(type, static_cast<std::uint8_t>(characters.size() + 1),
                          characters + terminator);
    }

    // A float member with the given type byte, and a size word that is not always 4.
    void floatMember(ScriptBuilder& script, std::uint8_t type) {
        const std::uint32_t bits = floatBits();
        std::string data;
        for (int shift = 0; shift < 32; shift += 8)
            data.push_back(static_cast<char>(bits >> shift));
        script.textMember(type, rng_.percent(90) ? 4 : static_cast<std::uint8_t>(rng_.next()),
                          data);
    }

    // The type byte of a sub-member, which nothing looks at: mostly the right one.
    std::uint8_t subType(std::uint8_t right) {
        return rng_.percent(85) ? right : static_cast<std::uint8_t>(rng_.next());
    }

    // One member of any kind; returns how many members it counts as.
    int member(ScriptBuilder& script) {
        // Now and then a fault, after which the rest is read from the wrong place for a while.
        switch (rng_.percent(97) ? rng_.below(16) : 16 + rng_.below(3)) {
            case 0:
            case 1:
            case 2:
            case 3:
                textMember(script, testing::kString);
                return 1;
            case 4:
            case 5:
                textMember(script, testing::kIdentifier);
                return 1;
            case 6:
            case 7:
            case 8:
            case 9:
            case 10:
                floatMember(script, testing::kFloat);
                return 1;
            case 11:
            case 12:
                script.memberHead(testing::kVector);
                for (int i = 0; i < 3; ++i) floatMember(script, subType(testing::kFloat));
                return 4;
            case 13:
                script.memberHead(testing::kGet);
                floatMember(script, subType(testing::kFloat));
                textMember(script, subType(testing::kString));
                return 3;
            case 14:
                script.memberHead(testing::kRandom);
                floatMember(script, subType(testing::kFloat));
                floatMember(script, subType(testing::kFloat));
                return 3;
            case 15:
                script.memberHead(testing::kTag);
                textMember(script, subType(testing::kString));
                floatMember(script, subType(testing::kFloat));
                return 3;
            case 16:  // an operator where a value belongs
                script.op(static_cast<std::uint8_t>(15 + rng_.below(4)));
                return 1;
            case 17:  // a type that is no value: its other bytes are read as what comes next
                script.memberHead(static_cast<std::uint8_t>(rng_.next()));
                return 1;
            default:  // a float member with a type byte that may not be a float's
                floatMember(script, static_cast<std::uint8_t>(rng_.next()));
                return 1;
        }
    }

    void statement(ScriptBuilder& script) {
        static constexpr std::uint8_t kCodes[] = {19, 20, 21, 22, 23, 25, 26, 27, 29, 30, 31, 32,
                                                  33, 34, 35, 38, 39, 41, 42, 43, 44, 46, 47, 48};
        if (rng_.percent(4)) {  // a run of bytes that may or may not be statement codes
            for (std::uint32_t n = 1 + rng_.below(6); n > 0; --n)
                script.byte(static_cast<std::uint8_t>(rng_.next()));
            return;
        }
        const std::uint8_t code = kCodes[rng_.below(std::size(kCodes))];
        const auto count = static_cast<std::uint8_t>(rng_.below(4));
        switch (code) {
            case 21:
            case 35:
                return countedStatement(script, code);
            case 38:
                script.block(code, count);
                member(script);
                script.op(rng_.percent(90) ? static_cast<std::uint8_t>(15 + rng_.below(4))
                                           : static_cast<std::uint8_t>(rng_.next()));
                member(script);
                return;
            case 43:
            case 19:  // a parameter and a constant, in either order
                script.block(code, count);
                if (code == 19) member(script);
                floatMember(script, subType(testing::kFloat));
                if (code == 43) member(script);
                return;
            case 31:
            case 39:
            case 25:
                script.block(code, count);
                return;
            case 20:
            case 22:
            case 48:
            case 26:
                script.block(code, count);
                member(script);
                member(script);
                return;
            default:
                script.block(code, count);
                member(script);
                return;
        }
    }

    // camera and move, with a count that mostly matches the members that follow.
    void countedStatement(ScriptBuilder& script, std::uint8_t code) {
        ScriptBuilder members;
        int counted = 0;
        if (code == 35) {
            floatMember(members, subType(testing::kFloat));
            ++counted;
        }
        for (std::uint32_t n = rng_.below(rng_.percent(5) ? 60 : 6); n > 0; --n)
            counted += member(members);
        int count = counted;
        if (rng_.percent(15)) count += static_cast<int>(rng_.below(7)) - 3;
        if (rng_.percent(3)) count = static_cast<int>(rng_.below(256));
        script.block(code, static_cast<std::uint8_t>(count < 0 ? 0 : count > 255 ? 255 : count));
        script.raw(std::string_view(members.bytes()).substr(8));
    }

  private:
    Random rng_;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReferenceDecode, FuzzSeedCorpus) {
    const std::filesystem::path corpus =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" /
        "corpus" / "decode";
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string bytes = readFile(entry.path());
        EXPECT_TRUE(decodesAlike(bytes, noConstants())) << entry.path();
        EXPECT_TRUE(decodesAlike(bytes, someConstants())) << entry.path() << ", with constants";
        ++scripts;
    }
    EXPECT_GE(scripts, 28);
}

TEST(ReferenceDecode, SeededScriptsOfWholeStatements) {
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        ScriptMaker maker(seed);
        const std::string bytes = maker.make(seed % 10 == 0 ? 20000 : 200 + seed * 7);
        ASSERT_TRUE(decodesAlike(bytes, noConstants())) << "seed " << seed;
        ASSERT_TRUE(decodesAlike(bytes, someConstants())) << "seed " << seed << ", with constants";
    }
}

// Bytes with no structure but a bias towards statement codes, member types and small sizes, so
// that statements, values and nesting come up often and are cut off at odd places.
TEST(ReferenceDecode, SeededByteNoise) {
    static constexpr unsigned char kAlphabet[] = {
        0,  0,  0,  1,  2,  4,  4,  6,  6,  6,  7,   14,   15,   16,   17,   18,   19,
        20, 21, 22, 23, 25, 26, 27, 29, 30, 31, 32,  33,   34,   35,   36,   37,   38,
        39, 41, 42, 43, 44, 46, 47, 48, 49, 24, 255, 0x3F, 0x80, 0x7F, 0xC8, 0x5D, 0x7B};
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        Random rng(seed * 0x2545F4914F6CDD1Dull);
        std::string bytes(8, '\0');
        for (std::uint64_t i = 0, size = 100 + seed * 13; i < size; ++i) {
            const std::uint64_t r = rng.next();
            bytes.push_back(static_cast<char>(
                r % 4 == 0 ? (r >> 8) & 0xFF : kAlphabet[(r >> 8) % std::size(kAlphabet)]));
        }
        ASSERT_TRUE(decodesAlike(bytes, noConstants())) << "seed " << seed;
        ASSERT_TRUE(decodesAlike(bytes, someConstants())) << "seed " << seed << ", with constants";
    }
}

struct WorstCase {
    const char* name;
    std::string bytes;
};

std::vector<WorstCase> worstCases() {
    std::vector<WorstCase> cases;
    {
        // Texts of 254 characters in every place a text can be, and a camera line of 255
        // members, most of them such texts.
        const std::string longText(254, 'x');
        ScriptBuilder script;
        for (int i = 0; i < 300; ++i)
            script.block(20, 2).string(longText).identifier(longText).block(29, 3).get(1, longText);
        script.block(35, 255).floatMember(1000);
        for (int i = 0; i < 254; ++i) script.string(longText);
        script.block(21, 255);
        for (int i = 0; i < 36; ++i) script.tag(longText, 1000).vector(1, 2, 3);
        script.floatMember(1).floatMember(2).floatMember(3);
        cases.push_back({"long texts", script.bytes()});
    }
    {
        // Blocks 3,000 deep, a statement at every depth, all closed and then closed too often;
        // and openings that are never closed.
        ScriptBuilder script;
        for (int i = 0; i < 3000; ++i) {
            if (i % 3 == 2)
                script.block(39);
            else
                script.block(i % 3 == 0 ? 27 : 41, 1).floatMember(static_cast<float>(i));
            script.block(23, 1).floatMember(0.5f);
        }
        for (int i = 0; i < 3005; ++i) script.block(25).byte(static_cast<std::uint8_t>(i % 7));
        for (int i = 0; i < 1000; ++i) script.block(38, 3).floatMember(1).op(17).floatMember(2);
        cases.push_back({"deep nesting", script.bytes()});
    }
    {
        // Every byte value as an unknown code and as a statement code, a long run of unknown
        // codes onto one line, and unknown codes after every kind of line.
        ScriptBuilder script;
        for (int code = 0; code < 256; ++code) script.byte(static_cast<std::uint8_t>(code));
        for (int i = 0; i < 20000; ++i) script.byte(static_cast<std::uint8_t>(200 + i % 50));
        script.block(31).byte(0).block(41, 1).string("t").byte(24).block(25).byte(28);
        for (int code = 0; code < 256; ++code)
            script.block(static_cast<std::uint8_t>(code), 1).floatMember(1).byte(255);
        cases.push_back({"unknown codes", script.bytes()});
    }
    {
        // The name of 64 KiB wherever a constant name is shown.
        ScriptBuilder script;
        for (int i = 0; i < 20; ++i)
            script.block(43, 2)
                .floatMember(1000)
                .floatMember(1000)
                .block(19, 2)
                .string("a")
                .floatMember(1000)
                .block(35, 7)
                .floatMember(1000)
                .get(1000, "g")
                .tag("t", 1000)
                .block(25);
        cases.push_back({"long constant names", script.bytes()});
    }
    return cases;
}

TEST(ReferenceDecode, WorstCases) {
    for (const WorstCase& worst : worstCases()) {
        EXPECT_TRUE(decodesAlike(worst.bytes, noConstants())) << worst.name;
        EXPECT_TRUE(decodesAlike(worst.bytes, someConstants())) << worst.name << ", with constants";
    }
}

// A script cut short at every byte, from inside its file header to its last byte: each must
// stop at the same place with the same lines kept.
TEST(ReferenceDecode, EveryTruncationOfSmallScripts) {
    std::vector<std::string> scripts;
    scripts.push_back(ScriptBuilder()
                          .block(41, 1)
                          .string("main")
                          .block(19, 2)
                          .identifier("door")
                          .floatMember(90)
                          .block(38, 3)
                          .get(1, "state")
                          .op(16)
                          .random(0.5f, 2.5f)
                          .block(39)
                          .block(43, 2)
                          .floatMember(1000)
                          .tag("t", -0.0f)
                          .block(25)
                          .block(25)
                          .block(25)
                          .byte(200)
                          .bytes());
    scripts.push_back(ScriptBuilder()
                          .filler(0xAB)
                          .block(35, 9)
                          .floatMember(2)
                          .vector(1, 2, 3)
                          .string("cam")
                          .get(0.5f, "x")
                          .block(21, 8)
                          .vector(0, 0, 1)
                          .random(1, 2)
                          .floatMember(3)
                          .block(31)
                          .block(20, 2)
                          .textMember(testing::kString, 0, "q")
                          .textMember(testing::kIdentifier, 255, std::string(255, 'i'))
                          .bytes());
    for (std::uint64_t seed = 1; seed <= 6; ++seed) scripts.push_back(ScriptMaker(seed).make(300));
    for (std::size_t s = 0; s < scripts.size(); ++s) {
        for (std::size_t size = 0; size <= scripts[s].size(); ++size) {
            const std::string_view cut = std::string_view(scripts[s]).substr(0, size);
            ASSERT_TRUE(decodesAlike(cut, noConstants())) << "script " << s << " cut at " << size;
            ASSERT_TRUE(decodesAlike(cut, someConstants()))
                << "script " << s << " cut at " << size << ", with constants";
        }
    }
}

// Through the file reader, whose buffered chunks end inside statements and members of a
// script larger than one chunk; the members read in one piece within a chunk and field by
// field across its end must give the same text. A few bytes of padding in front move the ends
// to other places.
TEST(ReferenceDecode, ScriptsLargerThanTheReadersChunk) {
    const testing::TempDir dir;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        std::string bytes = ScriptMaker(seed * 101).make(300000);
        bytes.insert(8, std::string(seed, '\xC8'));  // unknown codes
        const std::string path = dir.write("large.ibi", bytes);
        ScriptFile file(path);
        ASSERT_TRUE(agree(testing::decodeScript(file, path, someConstants()),
                          testing::referenceDecode(bytes, path, someConstants())))
            << "seed " << seed;
    }
}

}  // namespace
}  // namespace korvel
