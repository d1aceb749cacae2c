// Where the lines of a decode start among the lines an editor shows, when text members (or the
// path) hold CR or LF bytes that the decoder copies into their lines: every block's first shown
// line checked against the breaks of the text decoded before it.

#include "decoder/shown_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/decompile.h"
#include "tests/support/script_builder.h"

namespace korvel {
namespace {

using testing::ScriptBuilder;

struct Mapped {
    std::string text;
    std::size_t lines = 0;
    LineMap map;
};

Mapped decode(const std::string& bytes, std::string_view path) {
    Mapped result;
    StringSink sink;
    OutputLines lines(sink);
    ScriptFile file = ScriptFile::fromMemory(bytes);
    DecompileScript(file, path, lines, ConstantsTable(), &result.map);
    result.text = sink.text();
    result.lines = lines.count();
    return result;
}

ShownLines measure(const Mapped& decoded, const std::string& bytes, std::string_view path) {
    return ShownLines::measure(
        decoded.map, decoded.lines, countLineBreaks(path), [&](std::size_t i) {
            const std::uint64_t offset = decoded.map.blocks()[i].offset;
            return breaksInsideBlockLines(bytes.substr(offset, decoded.map.blockEnd(i) - offset),
                                          ConstantsTable());
        });
}

TEST(ShownLines, CountsBreaksAsAnEditorDoes) {
    EXPECT_EQ(countLineBreaks(""), 0u);
    EXPECT_EQ(countLineBreaks("a\r\nb"), 1u);
    EXPECT_EQ(countLineBreaks("\n\r"), 2u);
    EXPECT_EQ(countLineBreaks("\r\r\n\n"), 3u);
}

TEST(ShownLines, BlocksStartWhereTheEditorShowsThem) {
    ScriptBuilder script;
    script.block(23).floatMember(1);            // wait
    script.block(29).string("a\nb");            // print, one break more
    script.block(41).string("t\r\nu\rv");       // task: an opening, two breaks more
    script.block(29).string("\n");              // print
    script.block(25);                           // end
    script.block(29).identifier("x").byte(24);  // an unknown code after it
    script.block(31);                           // flush
    const std::string path = "dir\n/s.ibi";     // the path, too, may hold one
    const Mapped decoded = decode(script.bytes(), path);
    const ShownLines shown = measure(decoded, script.bytes(), path);
    ASSERT_FALSE(shown.identical());

    const std::vector<std::size_t>& offsets = script.blockOffsets();
    ASSERT_EQ(decoded.map.blocks().size(), offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        // The text before the block ends in a CR LF: its breaks are the block's first line.
        const std::size_t expected =
            countLineBreaks(decode(script.bytes().substr(0, offsets[i]), path).text);
        const std::size_t first = shown.shownLineOfBlock(decoded.map, i);
        EXPECT_EQ(first, expected);
        EXPECT_EQ(shown.firstShownLine(decoded.map, decoded.map.blocks()[i].firstLine), expected);
        EXPECT_EQ(shown.blockOfShownLine(decoded.map, first), i);
        if (first > 0) {
            EXPECT_NE(shown.blockOfShownLine(decoded.map, first - 1), i);
        }
    }
    // The comment lines are no block's, the path's break included.
    for (std::size_t line = 0; line < shown.shownLineOfBlock(decoded.map, 0); ++line)
        EXPECT_EQ(shown.blockOfShownLine(decoded.map, line), std::nullopt);
    // The report of the unknown code is at the end of the identifier's line, just before the
    // flush; the last line of the text is the flush's.
    const LineMap::UnknownCode code = decoded.map.unknownCodes().front();
    EXPECT_EQ(shown.lastShownLine(decoded.map, code.line),
              shown.shownLineOfBlock(decoded.map, 6) - 1);
    EXPECT_EQ(shown.lastShownLine(decoded.map, decoded.lines - 1),
              countLineBreaks(decoded.text) - 1);
}

TEST(ShownLines, WithoutBreaksInsideLinesTheLinesAreTheSame) {
    ScriptBuilder script;
    // CR and LF bytes outside any text (a float's bytes, a text's length) break no line.
    script.block(23).floatBits(0x0A0D0A0D).block(29).string("123456789");
    const Mapped decoded = decode(script.bytes(), "s.ibi");
    const ShownLines shown = measure(decoded, script.bytes(), "s.ibi");
    for (std::size_t i = 0; i < decoded.map.blocks().size(); ++i)
        EXPECT_EQ(shown.shownLineOfBlock(decoded.map, i), decoded.map.blocks()[i].firstLine);
    EXPECT_EQ(shown.lastShownLine(decoded.map, decoded.lines - 1), decoded.lines - 1);
}

}  // namespace
}  // namespace korvel
