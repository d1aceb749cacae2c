// The decoding driver: header lines, the report of unknown statement codes, and what a file cut
// short or missing leaves behind. The reports use only codes the format never assigns.

#include "decoder/decompile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "decoder/line_map.h"
#include "decoder/output_lines.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::commentLines;
using testing::decodeBytes;
using testing::Decoded;
using testing::decodeFile;
using testing::headerLines;
using testing::ScriptBuilder;
using testing::TempDir;

constexpr std::string_view kMarker = " *** UNKNOWN COMMAND OR ERROR: ";

std::size_t openDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(Decompile, HeaderOnlyScriptGivesTheThreeHeaderLinesQuotingThePathAsPassed) {
    TempDir dir;
    // The path is quoted exactly, not tidied: the "." and doubled slash stay.
    const std::string path = dir.file(".//header-only.ibi");
    ScriptBuilder().writeTo(path);
    StringSink sink;
    OutputLines lines(sink);
    const Decoded decoded = decodeFile(path, sink, lines);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.lines, 3u);
    EXPECT_EQ(decoded.text, headerLines(path));
}

TEST(Decompile, UnknownCodesAreReportedInTwoCharacterFieldsAfterTheLastLine) {
    const struct {
        const char* what;
        std::string bytes;
        std::string lastLine;
    } cases[] = {
        {"code 24 and its zero header bytes, each read as a code",
         ScriptBuilder().block(24).bytes(), std::string(kMarker) + "24  0  0  0  0  0  0  0  0"},
        {"filler bytes are codes too", ScriptBuilder().filler(0xFF).block(28, 3).bytes(),
         std::string(kMarker) + "28 255 255 255  3 255 255 255 255"},
        {"one, two and three digits",
         ScriptBuilder().byte(5).byte(0).byte(200).byte(9).byte(10).byte(99).byte(100).bytes(),
         std::string(kMarker) + " 5  0 200  9 10 99 100"},
        {"unassigned codes between known ones",
         ScriptBuilder().byte(36).byte(37).byte(40).byte(45).byte(18).byte(49).byte(255).bytes(),
         std::string(kMarker) + "36 37 40 45 18 49 255"},
    };
    for (const auto& c : cases) {
        const Decoded decoded = decodeBytes(c.bytes);
        EXPECT_EQ(decoded.error, "") << c.what;
        EXPECT_EQ(decoded.lines, 3u) << c.what;
        // The report goes onto the empty third line.
        EXPECT_EQ(decoded.text, commentLines("s.ibi") + c.lastLine + "\r\n") << c.what;
    }
}

TEST(Decompile, AMillionUnknownBytesMakeOneLineReadTheSameFromDisk) {
    constexpr std::size_t kRun = 1'000'000;
    ScriptBuilder script;
    for (std::size_t i = 0; i < kRun; ++i) script.byte(i % 2 == 0 ? 28 : 200);
    std::string expected(kMarker);
    expected += "28";
    for (std::size_t i = 1; i < kRun; ++i) expected += i % 2 == 0 ? " 28" : " 200";
    expected += "\r\n";

    const Decoded fromMemory = decodeBytes(script.bytes());
    EXPECT_EQ(fromMemory.error, "");
    EXPECT_EQ(fromMemory.lines, 3u);
    EXPECT_EQ(fromMemory.unknownCodes, kRun);
    // Compared as a whole, without printing a megabyte-long line on failure.
    EXPECT_TRUE(fromMemory.text == commentLines("s.ibi") + expected) << "the report line differs";

    // From a file the bytes cross the reader's chunk borders; the line must not change.
    TempDir dir;
    const std::string path = dir.file("s.ibi");
    script.writeTo(path);
    StringSink sink;
    OutputLines lines(sink);
    const Decoded fromDisk = decodeFile(path, sink, lines);
    EXPECT_EQ(fromDisk.error, "");
    EXPECT_TRUE(fromDisk.text == commentLines(path) + expected) << "the report line differs";
}

// A run of unknown codes is appended in slices, not code by code; where the capacity ends in
// the middle of one, the line and the map must still hold exactly the codes that fit.
TEST(Decompile, CapacityReachedInsideARunOfUnknownCodesKeepsTheCodesThatFit) {
    constexpr std::size_t kRun = 5000;
    ScriptBuilder script;
    for (std::size_t i = 0; i < kRun; ++i) script.byte(200);  // " 200" each
    const std::string header = commentLines("s.ibi");
    constexpr std::size_t kFit = 3000;
    for (const bool withMap : {false, true}) {
        StringSink sink;
        OutputLines lines(sink);
        // The header lines and their breaks, the marker with the first code, 2999 more codes;
        // the break of the last line is reserved with it.
        lines.setCapacity(header.size() + kMarker.size() - 1 + 4 * kFit + 2);
        LineMap map;
        const std::string bytes = script.bytes();
        ScriptFile file = ScriptFile::fromMemory(bytes);
        try {
            DecompileScript(file, "s.ibi", lines, ConstantsTable(), withMap ? &map : nullptr);
            ADD_FAILURE() << "no capacity error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), kTextExceedsCapacity);
        }
        std::string expected = header + std::string(kMarker.substr(0, kMarker.size() - 1));
        for (std::size_t i = 0; i < kFit; ++i) expected += " 200";
        expected += "\r\n";
        EXPECT_TRUE(sink.text() == expected) << "with map " << withMap << ": " << sink.text().size()
                                             << " bytes, expected " << expected.size();
        if (withMap) {
            ASSERT_EQ(map.unknownCodes().size(), kFit + 1) << "the code that failed is mapped too";
            EXPECT_EQ(map.unknownCodes().back().offset, 8 + kFit);
            EXPECT_EQ(map.end(), 8 + kFit + 1);
        }
    }
}

TEST(Decompile, FileEndingInsideTheHeaderKeepsTheHeaderLinesAndFails) {
    for (const std::size_t size : {0, 1, 7}) {
        const Decoded decoded = decodeBytes(ScriptBuilder().bytes().substr(0, size));
        EXPECT_EQ(decoded.error, kReadBeyondEnd) << size;
        EXPECT_EQ(decoded.lines, 3u) << size;
        EXPECT_EQ(decoded.text, headerLines("s.ibi")) << size;
    }
}

TEST(Decompile, BlockCutShortAddsNothingAndTheNextDecodeStartsAtDepthZero) {
    TempDir dir;
    // A task block opened and never closed, then a wait cut off inside its float.
    const std::string opened =
        ScriptBuilder().block(41).string("a").block(23).floatMember(2).bytes();
    const std::string cut = dir.write("cut.ibi", opened.substr(0, opened.size() - 2));
    const std::string wait =
        dir.write("wait.ibi", ScriptBuilder().block(23).floatMember(2).bytes());
    StringSink sink;
    OutputLines lines(sink);
    const Decoded first = decodeFile(cut, sink, lines);
    EXPECT_EQ(first.error, kReadBeyondEnd);
    EXPECT_EQ(first.text, headerLines(cut) + "\r\ntask ( \"a\" )\r\n{\r\n");

    // The block left open does not indent the next script.
    const Decoded second = decodeFile(wait, sink, lines);
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(second.text, headerLines(wait) + "wait ( 2.000 );\r\n");
}

TEST(Decompile, DecodeFileClearsTheLinesFirstAndLeavesThemEmptyWhenTheFileIsMissing) {
    TempDir dir;
    const std::string path = dir.file("s.ibi");
    ScriptBuilder().byte(24).writeTo(path);
    StringSink sink;
    OutputLines lines(sink);
    lines.add("left from before");
    const Decoded decoded = decodeFile(path, sink, lines);
    EXPECT_EQ(decoded.text, commentLines(path) + std::string(kMarker) + "24\r\n");

    lines.add("left from before");
    const Decoded missing = decodeFile(dir.file("missing.ibi"), sink, lines);
    EXPECT_EQ(missing.error, "File not found");
    EXPECT_EQ(missing.lines, 0u);
    EXPECT_EQ(missing.text, "");
}

TEST(Decompile, DecodeFileClosesTheScriptWhetherItEndsWellOrNot) {
    TempDir dir;
    const std::string whole = dir.write("whole.ibi", ScriptBuilder().byte(24).bytes());
    const std::string cut = dir.write("cut.ibi", ScriptBuilder().bytes().substr(0, 4));
    const std::size_t before = openDescriptorCount();
    for (const std::string& path : {whole, cut}) decodeFile(path);
    EXPECT_EQ(openDescriptorCount(), before);
}

}  // namespace
}  // namespace korvel
