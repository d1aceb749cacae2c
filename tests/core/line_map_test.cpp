// Where every decoded line came from: the line map checked against the byte positions the
// fixture builder recorded as it wrote the script, the offsets of unknown codes and of a cut,
// and the offset prefixes of the command line's --offsets.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "decoder/decompile.h"
#include "decoder/line_map.h"
#include "decoder/output_lines.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

namespace korvel {
namespace {

using testing::ScriptBuilder;

constexpr std::size_t kHeaderLines = 3;

struct MappedDecode {
    std::string text;
    std::size_t lines = 0;
    std::string error;
    LineMap map;
};

MappedDecode decodeWithMap(const std::string& bytes, bool offsetPrefixes = false) {
    MappedDecode result;
    StringSink sink;
    OutputLines lines(sink);
    lines.setOffsetPrefixes(offsetPrefixes);
    ScriptFile file = ScriptFile::fromMemory(bytes);
    try {
        DecompileScript(file, "s.ibi", lines, ConstantsTable(), &result.map);
    } catch (const Error& error) {
        result.error = error.what();
    }
    result.text = sink.text();
    result.lines = lines.count();
    return result;
}

// One block of every statement kind, nested so that openings and ends both occur.
ScriptBuilder everyKind() {
    ScriptBuilder script;
    script.block(41).string("t");                         // task
    script.block(19).identifier("door").floatMember(3);  // affect
    script.block(38).floatMember(1).op(17).floatMember(2);  // if
    script.block(23).floatMember(2);                     // wait
    script.block(20).string("a").string("b");            // sound
    script.block(43).floatMember(7).string("d");         // declare
    script.block(35, 6).floatMember(5).vector(0, 90, 0).floatMember(1.5f);  // camera
    script.block(21, 5).vector(1, 2, 3).floatMember(4);  // move
    script.block(25);                                    // end of if
    script.block(39);                                    // else
    script.block(31);                                    // flush
    script.block(25);
    script.block(27).floatMember(2);  // loop
    script.block(48).floatMember(0.0625f).random(0.5f, 2.5f);  // play
    script.block(25);
    script.block(25);  // end of affect
    script.block(25);  // end of task
    return script;
}

TEST(LineMap, EveryLineCarriesTheOffsetOfTheBlockThatAddedIt) {
    const ScriptBuilder script = everyKind();
    const std::vector<std::size_t>& offsets = script.blockOffsets();
    const MappedDecode decoded = decodeWithMap(script.bytes());
    ASSERT_EQ(decoded.error, "");

    // The lines each block adds, told by decoding the script up to and after it, without a map.
    std::vector<std::size_t> firstLines;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        firstLines.push_back(testing::decodeBytes(script.bytes().substr(0, offsets[i])).lines);

    ASSERT_EQ(decoded.map.blocks().size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(decoded.map.blocks()[i].offset, offsets[i]);
        EXPECT_EQ(decoded.map.blocks()[i].firstLine, firstLines[i]);
        const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : script.size();
        EXPECT_EQ(decoded.map.blockEnd(i), end);
        const std::size_t nextLine = i + 1 < offsets.size() ? firstLines[i + 1] : decoded.lines;
        for (std::size_t line = firstLines[i]; line < nextLine; ++line)
            EXPECT_EQ(decoded.map.blockOffsetOfLine(line), offsets[i]) << "line " << line;
        for (std::size_t byte = offsets[i]; byte < end; ++byte)
            EXPECT_EQ(decoded.map.lineOfByte(byte), firstLines[i]) << "byte " << byte;
    }
    for (std::size_t line = 0; line < kHeaderLines; ++line)
        EXPECT_EQ(decoded.map.blockOffsetOfLine(line), LineMap::kNoBlock);
    for (std::uint64_t byte = 0; byte < 8; ++byte) EXPECT_EQ(decoded.map.lineOfByte(byte), 0u);
    EXPECT_EQ(decoded.map.lineOfByte(script.size()), std::nullopt);
    EXPECT_EQ(decoded.map.end(), script.size());
    EXPECT_TRUE(decoded.map.unknownCodes().empty());
    EXPECT_FALSE(decoded.map.failure());
}

TEST(LineMap, UnknownCodesAtTheirOwnOffsetsOnTheLineTheirReportWentOnto) {
    ScriptBuilder script;
    const std::size_t first = script.size();
    script.byte(24);  // onto the empty third line
    script.block(23).floatMember(1);
    const std::size_t second = script.size();
    script.byte(200).byte(5);  // onto the wait line
    script.block(31);

    const MappedDecode decoded = decodeWithMap(script.bytes());
    ASSERT_EQ(decoded.error, "");
    const auto codes = decoded.map.unknownCodes();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].offset, first);
    EXPECT_EQ(codes[0].line, 2u);
    EXPECT_EQ(codes[0].code, 24);
    EXPECT_EQ(codes[1].offset, second);
    EXPECT_EQ(codes[1].line, 3u);
    EXPECT_EQ(codes[2].offset, second + 1);
    EXPECT_EQ(codes[2].code, 5);
    // An unknown byte ends the block before it and is a place of its own.
    EXPECT_EQ(decoded.map.blockEnd(0), second);
    EXPECT_EQ(decoded.map.lineOfByte(second + 1), 3u);
    EXPECT_EQ(decoded.map.lineOfByte(first), 2u);
}

TEST(LineMap, ACutScriptTellsTheCutBlockAndWhereTheFileEnds) {
    ScriptBuilder script;
    script.block(23).floatMember(1);
    script.block(29).string("cut here");
    std::string bytes = script.bytes();
    bytes.resize(bytes.size() - 3);
    const std::uint64_t cutBlock = script.blockOffsets()[1];

    const MappedDecode decoded = decodeWithMap(bytes);
    EXPECT_EQ(decoded.error, kReadBeyondEnd);
    ASSERT_TRUE(decoded.map.failure());
    EXPECT_EQ(decoded.map.failure()->blockOffset, cutBlock);
    EXPECT_EQ(decoded.map.failure()->fileEnd, bytes.size());
    // The complete block before keeps its lines; the cut block's bytes belong to no line.
    ASSERT_EQ(decoded.map.blocks().size(), 1u);
    EXPECT_EQ(decoded.map.blockEnd(0), cutBlock);
    EXPECT_EQ(decoded.map.lineOfByte(cutBlock), std::nullopt);

    // The same place comes with the error itself, also without a map, for the front ends.
    ScriptFile file = ScriptFile::fromMemory(bytes);
    StringSink sink;
    OutputLines lines(sink);
    try {
        DecompileScript(file, "s.ibi", lines, ConstantsTable());
        FAIL() << "the cut script decoded";
    } catch (const ReadBeyondEndError& error) {
        EXPECT_EQ(std::string(error.what()), kReadBeyondEnd);
        EXPECT_EQ(error.blockOffset(), cutBlock);
        EXPECT_EQ(error.fileEnd(), bytes.size());
        // The cut block starts at 8 + 21 = 29; the file has 29 + 9 + 17 - 3 = 52 bytes.
        ASSERT_EQ(bytes.size(), 52u);
        EXPECT_EQ(describeCut(error), "block at byte 0x1D, file ends at byte 0x34");
    }
}

TEST(LineMap, AFileCutInsideItsHeaderHasNoBlock) {
    const MappedDecode decoded = decodeWithMap(std::string(5, '\0'));
    EXPECT_EQ(decoded.error, kReadBeyondEnd);
    ASSERT_TRUE(decoded.map.failure());
    EXPECT_EQ(decoded.map.failure()->blockOffset, std::nullopt);
    EXPECT_EQ(decoded.map.failure()->fileEnd, 5u);
    ReadBeyondEndError error(5);
    EXPECT_EQ(describeCut(error), "file header, file ends at byte 0x5");
}

TEST(LineMap, OffsetsPast4GiBKeepTheirHighBits) {
    LineMap map;
    const std::uint64_t above = std::uint64_t{1} << 32;
    map.addBlock(8, 3);
    map.addBlock(above - 9, 4);
    map.addBlock(above + 3, 6);
    map.addUnknownCode(2 * above + 1, 6, 24);
    map.addBlock(2 * above + 2, 7);
    map.setEnd(2 * above + 20);
    EXPECT_EQ(map.blocks()[1].offset, above - 9);
    EXPECT_EQ(map.blocks()[2].offset, above + 3);
    EXPECT_EQ(map.blocks().back().offset, 2 * above + 2);
    EXPECT_EQ(map.unknownCodes()[0].offset, 2 * above + 1);
    EXPECT_EQ(map.blockEnd(2), 2 * above + 1);
    EXPECT_EQ(map.lineOfByte(above), 4u);
    EXPECT_EQ(map.lineOfByte(2 * above + 1), 6u);
    EXPECT_EQ(map.lineOfByte(2 * above + 19), 7u);
    EXPECT_EQ(map.blockOffsetOfLine(6), above + 3);
}

// Strips "XXXXXXXX\t" from the start of every line of text.
std::string withoutPrefixes(const std::string& text, std::vector<std::string>& prefixes) {
    std::string plain;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        prefixes.push_back(text.substr(start, 9));
        plain.append(text, start + 9, end - start - 9);
        start = end;
    }
    return plain;
}

TEST(LineMap, OffsetPrefixesAreThePlainTextWithEachLinesBlockBeforeIt) {
    ScriptBuilder script = everyKind();
    script.byte(24).byte(0);
    script.block(31);
    const MappedDecode plain = decodeWithMap(script.bytes());
    const MappedDecode prefixed = decodeWithMap(script.bytes(), true);
    ASSERT_EQ(prefixed.error, "");

    std::vector<std::string> prefixes;
    EXPECT_EQ(withoutPrefixes(prefixed.text, prefixes), plain.text);
    ASSERT_EQ(prefixes.size(), plain.lines);
    for (std::size_t line = 0; line < prefixes.size(); ++line) {
        const std::uint64_t block = plain.map.blockOffsetOfLine(line);
        char expected[32];
        if (block == LineMap::kNoBlock)
            std::snprintf(expected, sizeof expected, "        \t");
        else
            std::snprintf(expected, sizeof expected, "%08llX\t",
                          static_cast<unsigned long long>(block));
        EXPECT_EQ(prefixes[line], expected) << "line " << line;
    }
}

}  // namespace
}  // namespace korvel
