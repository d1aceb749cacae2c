// Statement handlers, decoded through the driver: the lines each block gives, braces and
// indentation, camera and move member counts, and what a block cut short leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "constants/constants_table.h"
#include "base/errors.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

namespace korvel {
namespace {

using testing::ScriptBuilder;
using Lines = std::vector<std::string>;

// Text that a decode has to begin with. decode() compares it and then cuts it off by length, so
// the path given here must be the one that testing::decodeBytes decodes under.
const std::string kHeader = testing::headerLines("s.ibi");

// A decode as the lines after the three header lines.
struct Listing {
    // Held without their CR LF. The blank lines around braces stay in as empty strings, so an
    // expected listing has to spell them out.
    Lines lines;
    std::string error;  // empty when the decode ended normally
};

// Decodes a whole script and splits its text at each CR LF. The checks inside are EXPECT, not
// ASSERT, because ASSERT can only be used in a function that returns void. A wrong header is
// therefore reported and the splitting goes on.
Listing decode(const std::string& bytes, const ConstantsTable& constants) {
    const testing::Decoded decoded = testing::decodeBytes(bytes, constants);
    Listing listing{{}, decoded.error};
    // A view into decoded.text, so decoded has to stay alive and unchanged until the loop below
    // has copied the lines out.
    std::string_view text = decoded.text;
    EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
    // remove_prefix past the end of a view is undefined, while substr above simply shortens. The
    // min covers a decode that gave less text than the header.
    text.remove_prefix(std::min(kHeader.size(), text.size()));
    // For "wait ( 1.000 );" and its CR LF, end is 15: 15 characters are copied, 17 are dropped,
    // and the empty rest ends the loop. A blank line gives end 0 and an empty entry.
    for (std::size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
        listing.lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    // Whatever is left had no line break after it. Without this check a last line lacking its CR
    // LF would vanish from the listing unnoticed, also when the decode ended in an error.
    EXPECT_EQ(text, "") << "text after the last line break";
    return listing;
}

// One row of a table: a script, the lines it must give after the header, and how the decode must
// end. The name only labels a failure.
struct StatementCase {
    const char* name;
    std::string bytes;
    Lines lines;
    // The default lets a row leave the error out, which then demands that the decode ends
    // normally.
    std::string error = "";
};

// Gives the tests a table with two named values and a loop over cases. GoogleTest builds a new
// fixture object for each test, so a constant added in one test would not reach another.
class StatementsTest : public ::testing::Test {
  protected:
    StatementsTest() {
        // The value 3 prints as THREE only where a statement looks for a constant: the first value
        // of get, declare and camera, the second of tag and affect. Elsewhere it stays a number,
        // as in "loop ( 3.000 )". A value without a name, such as 5, prints as a number in those
        // places too.
        constants.AddConstant("THREE", 3.0f);
        constants.AddConstant("DOOR", 7.0f);
    }

    // Decodes each case separately and compares lines and error with EXPECT, so one failing row
    // does not hide the rows after it.
    void check(const std::vector<StatementCase>& cases) const {
        for (const StatementCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Listing decoded = decode(c.bytes, constants);
            EXPECT_EQ(decoded.lines, c.lines);
            EXPECT_EQ(decoded.error, c.error);
        }
    }

    ConstantsTable constants;
};

// kReadBeyondEnd as a std::string, to compare with Listing::error and to be referred to by the
// table of cuts further down.
const std::string kReadError(kReadBeyondEnd);

// Starts an empty script. What bytes() returns has 8 bytes ahead of the first block, so a test
// that joins blocks from two scripts must drop them from the second with substr(8).
ScriptBuilder script() { return ScriptBuilder(); }

// Statements that give a single line and leave the depth alone. The rows also fix the number
// formats: three decimals for plain floats, whole numbers inside random and for a constant without
// a name. Halves round away from zero, so 0.0625 gives 0.063 and random( 0.5, 2.5 ) gives 1 and 3.
// The sign of negative zero is kept.
TEST_F(StatementsTest, OneLineStatements) {
    // In "declare without a name" the value 2.5 prints as 3, not as THREE: the name is looked up
    // by the value itself, not by its rounded form. In the unknown code row each byte is a space
    // and a number padded to two places, so 24 and 0 print as " 24" and "  0".
    check({
        {"wait", script().block(23).floatMember(2.0f).bytes(), {"wait ( 2.000 );"}},
        {"do", script().block(42).string("x").bytes(), {"do ( \"x\" );"}},
        {"run", script().block(32).identifier("go").bytes(), {"run ( go );"}},
        {"kill", script().block(33).vector(1, 2, 3).bytes(), {"kill ( < 1.000 2.000 3.000 > );"}},
        {"remove", script().block(34).tag("t", 7).bytes(), {"remove ( $tag( \"t\", DOOR)$ );"}},
        {"print", script().block(29).get(3, "g").bytes(), {"print ( $get( THREE, \"g\" )$ );"}},
        {"free", script().block(44).random(1, 2).bytes(), {"free ( $random( 1, 2 )$ );"}},
        {"use", script().block(30).string("").bytes(), {"use ( \"\" );"}},
        {"signal", script().block(46).floatMember(-0.0f).bytes(), {"signal ( -0.000 );"}},
        {"waitsignal", script().block(47).string("s").bytes(), {"waitsignal ( \"s\" );"}},
        {"sound", script().block(20).string("a").string("b").bytes(), {"sound ( \"a\", \"b\" );"}},
        {"rotate",
         script().block(22).identifier("me").vector(0, 90, 0).bytes(),
         {"rotate ( me, < 0.000 90.000 0.000 > );"}},
        {"play",
         script().block(48).floatMember(0.0625f).random(0.5f, 2.5f).bytes(),
         {"play ( 0.063, $random( 1, 3 )$ );"}},
        {"set", script().block(26).identifier("v").string("w").bytes(), {"set ( v, \"w\" );"}},
        {"declare with a named constant",
         script().block(43).floatMember(7).string("d").bytes(),
         {"declare ( DOOR, \"d\" );"}},
        {"declare without a name shows the whole form",
         script().block(43).floatMember(2.5f).floatMember(2.5f).bytes(),
         {"declare ( 3, 2.500 );"}},
        // The constant's type byte is not looked at: a string-typed head still reads as a float.
        {"declare constant of any type",
         script().block(43).memberHead(4).identifier("i").bytes(),
         {"declare ( 0, i );"}},
        {"flush", script().block(31).bytes(), {"flush (   );"}},
        // flush reads no members whatever its count says; the driver then reads on.
        {"flush with a count",
         script().block(31, 2).block(23).floatMember(1).bytes(),
         {"flush (   );", "wait ( 1.000 );"}},
        {"the count is not used",
         script().block(23, 9).floatMember(1).bytes(),
         {"wait ( 1.000 );"}},
        // A parameter of an unexpected type renders nothing and takes only its type byte.
        {"wait with an unexpected type", script().block(23).byte(5).bytes(), {"wait (  );"}},
        {"sound with an unexpected first type",
         script().block(20).byte(0).string("b").bytes(),
         {"sound ( , \"b\" );"}},
        {"unknown code after a statement goes on its line",
         script().block(23).floatMember(1).byte(24).byte(0).block(31).byte(200).bytes(),
         {"wait ( 1.000 ); *** UNKNOWN COMMAND OR ERROR: 24  0",
          "flush (   ); *** UNKNOWN COMMAND OR ERROR: 200"}},
    });
}

// An opening gives a blank line, its head and "{", then indents what follows by one tab. A block
// end steps back first, then gives "}" and a blank line. Blank lines carry no tabs, and openings
// still open at the end of the file get no closing brace and no error.
TEST_F(StatementsTest, BlockStatements) {
    // In an if, one pair of $ encloses the whole condition, so get, random and tag lose their own.
    // Operator codes 15 to 18 print as >, <, = and !, and 19 prints nothing, which leaves two
    // spaces. In "block end below depth zero" the second end must not take the depth to -1, or the
    // flush inside task "u" would lose its tab.
    check({
        {"task with a statement inside",
         script().block(41).string("t").block(23).floatMember(2).block(25).bytes(),
         {"", "task ( \"t\" )", "{", "\twait ( 2.000 );", "}", ""}},
        {"affect with a named constant",
         script().block(19).identifier("door").floatMember(3).bytes(),
         {"", "affect ( door, THREE )", "{"}},
        {"affect without a name",
         script().block(19).string("x").floatMember(-0.4f).bytes(),
         {"", "affect ( \"x\", -0 )", "{"}},
        {"if",
         script().block(38).floatMember(1).op(17).floatMember(2).bytes(),
         {"", "if ( $1.000 = 2.000$ )", "{"}},
        {"if operands are not wrapped again",
         script().block(38).get(3, "hp").op(15).random(0, 9).bytes(),
         {"", "if ( $get( THREE, \"hp\" ) > random( 0, 9 )$ )", "{"}},
        {"if with less and not",
         script()
             .block(38)
             .identifier("a")
             .op(16)
             .tag("b", 1)
             .block(38)
             .string("c")
             .op(18)
             .vector(1, 1, 1)
             .bytes(),
         {"", "if ( $a < tag( \"b\", 1)$ )", "{", "", "\tif ( $\"c\" ! < 1.000 1.000 1.000 >$ )",
          "\t{"}},
        {"if with an unexpected operator",
         script().block(38).floatMember(1).op(19).floatMember(2).bytes(),
         {"", "if ( $1.000  2.000$ )", "{"}},
        {"if with an unexpected operand",
         script().block(38).byte(5).op(17).floatMember(2).bytes(),
         {"", "if ( $ = 2.000$ )", "{"}},
        // else is an opening of its own; the script's block end closes the if before it.
        {"if else",
         script()
             .block(38)
             .floatMember(1)
             .op(15)
             .floatMember(0)
             .block(23)
             .floatMember(1)
             .block(25)
             .block(39)
             .block(23)
             .floatMember(2)
             .block(25)
             .bytes(),
         {"", "if ( $1.000 > 0.000$ )", "{", "\twait ( 1.000 );", "}", "", "", "else (  )", "{",
          "\twait ( 2.000 );", "}", ""}},
        {"nested loops",
         script()
             .block(27)
             .floatMember(2)
             .block(27)
             .floatMember(3)
             .block(23)
             .floatMember(1)
             .block(25)
             .block(25)
             .block(31)
             .bytes(),
         {"", "loop ( 2.000 )", "{", "", "\tloop ( 3.000 )", "\t{", "\t\twait ( 1.000 );", "\t}",
          "", "}", "", "flush (   );"}},
        {"block end at depth zero",
         script().block(25).block(25).block(31).bytes(),
         {"}", "", "}", "", "flush (   );"}},
        {"block end below depth zero stays at zero",
         script().block(41).string("t").block(25).block(25).block(41).string("u").block(31).bytes(),
         {"", "task ( \"t\" )", "{", "}", "", "}", "", "", "task ( \"u\" )", "{",
          "\tflush (   );"}},
        {"an opening never closed",
         script().block(39).block(39).bytes(),
         {"", "else (  )", "{", "", "\telse (  )", "\t{"}},
    });
}

// The depth must belong to one decode. The first script leaves a task open on purpose, and if that
// depth were kept, the flush of the second decode would come out with a tab.
TEST_F(StatementsTest, EachDecodeStartsAtDepthZero) {
    const std::string open = script().block(41).string("t").bytes();
    // Confirms that the first decode really ended inside an open task. Without that the next check
    // would prove nothing.
    ASSERT_EQ(decode(open, constants).lines, (Lines{"", "task ( \"t\" )", "{"}));
    EXPECT_EQ(decode(script().block(31).bytes(), constants).lines, Lines{"flush (   );"});
}

// The two statements whose member list is governed by the block's count. A plain member uses 1 of
// it, a vector 4 (itself and its three floats) and get, random or tag 3. So a camera with a float,
// a vector and a float has count 6, and a move with a string, an identifier and three expressions
// has 11.
TEST_F(StatementsTest, CameraAndMove) {
    // In "camera vector overshoots the count" the count runs 2 - 1 - 4 = -3, so the list must stop
    // at zero or below, not only at zero. In "move with count 0" the float's 12 bytes are reported
    // as unknown codes: type word 6, length word 4, then 1.0 as 0 0 128 63.
    check({
        {"camera with count 1",
         script().block(35, 1).floatMember(3).bytes(),
         {"camera ( THREE );"}},
        {"camera reads its first member even with count 0",
         script().block(35, 0).floatMember(3).bytes(),
         {"camera ( THREE );"}},
        {"camera first member type is not looked at",
         script().block(35, 1).memberHead(14).bytes(),
         {"camera ( 0 );"}},
        {"camera with a vector and a float",
         script().block(35, 6).floatMember(5).vector(0, 90, 0).floatMember(1.5f).bytes(),
         {"camera ( 5, < 0.000 90.000 0.000 >, 1.500 );"}},
        {"camera with expressions",
         script().block(35, 10).floatMember(3).get(7, "a").random(0.5f, 1).tag("b", 3).bytes(),
         {"camera ( THREE, $get( DOOR, \"a\" )$, $random( 1, 1 )$, $tag( \"b\", THREE)$ );"}},
        {"camera with a string and an identifier",
         script().block(35, 3).floatMember(3).string("s").identifier("id").bytes(),
         {"camera ( THREE, \"s\", id );"}},
        {"move with count 0",
         script().block(21, 0).floatMember(1).bytes(),
         {"move (  ); *** UNKNOWN COMMAND OR ERROR:  6  0  0  0  4  0  0  0  0  0 128 63"}},
        {"move with a vector and a float",
         script().block(21, 5).vector(1, 2, 3).floatMember(4).bytes(),
         {"move ( < 1.000 2.000 3.000 >, 4.000 );"}},
        {"move with every kind",
         script()
             .block(21, 11)
             .string("s")
             .identifier("id")
             .get(3, "")
             .random(-1, 1)
             .tag("", 0)
             .bytes(),
         {"move ( \"s\", id, $get( THREE, \"\" )$, $random( -1, 1 )$, $tag( \"\", 0)$ );"}},
        // A count too small leaves the rest of the block to the driver, as statement codes.
        {"camera count too small",
         script().block(35, 1).floatMember(3).floatMember(1.5f).bytes(),
         {"camera ( THREE ); *** UNKNOWN COMMAND OR ERROR:  6  0  0  0  4  0  0  0  0  0 192 63"}},
        // A vector or an expression that overshoots the count ends the list: the count went
        // below zero, and the next block is a block again.
        {"camera vector overshoots the count",
         script().block(35, 2).floatMember(3).vector(1, 1, 1).block(23).floatMember(2).bytes(),
         {"camera ( THREE, < 1.000 1.000 1.000 > );", "wait ( 2.000 );"}},
        {"move expression overshoots the count",
         script().block(21, 1).random(1, 2).block(23).floatMember(2).bytes(),
         {"move ( $random( 1, 2 )$ );", "wait ( 2.000 );"}},
        {"move vector overshoots by three",
         script().block(21, 2).vector(1, 1, 1).block(31).bytes(),
         {"move ( < 1.000 1.000 1.000 > );", "flush (   );"}},
        // A count too large takes the next block's bytes as members, one byte per unknown type.
        {"move count too large",
         script().block(21, 3).floatMember(1).block(23).floatMember(2).bytes(),
         {"move ( 1.000, ,  ); *** UNKNOWN COMMAND OR ERROR:  0  0  0  0  0  0  0  6  0  0  0  4 "
          " 0  0  0  0  0  0 64"}},
        // The end of the file at a member boundary ends the list quietly.
        {"camera count too large at the end of the file",
         script().block(35, 9).floatMember(3).floatMember(1).bytes(),
         {"camera ( THREE, 1.000 );"}},
        {"move count too large at the end of the file",
         script().block(21, 200).bytes(),
         {"move (  );"}},
        // A type the lists do not know gets its separator and nothing beyond its type byte.
        {"camera with an unexpected type",
         script().block(35, 3).floatMember(3).byte(5).byte(8).bytes(),
         {"camera ( THREE, ,  );"}},
        {"move with an unexpected type",
         script().block(21, 2).byte(18).floatMember(1).bytes(),
         {"move ( , 1.000 );"}},
        {"move unexpected type then the rest read as members",
         script().block(21, 3).memberHead(9).bytes(),
         {"move ( , ,  ); *** UNKNOWN COMMAND OR ERROR:  0  4  0  0  0  0  0  0  0"}},
    });
}

// camera and move test for the end of the file only between members: a cut there ends the
// statement quietly, a cut anywhere else fails and adds nothing for the block.
TEST_F(StatementsTest, CameraAndMoveCutByTheEndOfTheFile) {
    // A complete script with its leading 8 bytes. Each cut block is appended to it, so its line
    // shows that earlier output survives a failure.
    const std::string wait = script().block(23).floatMember(1).bytes();
    // Header [0, 9), first float [9, 21), vector [21, 69).
    const std::string camera =
        script().block(35, 5).floatMember(3).vector(1, 2, 3).bytes().substr(8);
    // Header [0, 9), vector [9, 57), float [57, 69).
    const std::string move = script().block(21, 5).vector(1, 2, 3).floatMember(2).bytes().substr(8);
    // The error of a decode that ended normally. It is a named string because Cut::error refers to
    // either this one or kReadError.
    const std::string quiet;
    // One place to cut, and what must come of it. The block and the error are references, so the
    // strings they name have to outlive the table.
    struct Cut {
        const std::string& block;
        // How many bytes of the block are kept, counted from its own first byte and not from the
        // start of the script.
        std::size_t size;
        std::string line;  // the statement's line, or empty for none
        const std::string& error;
    };
    // Quiet ends fall on member borders: 21 = 9 + 12 and 69 = 21 + 48 for camera, 57 = 9 + 48 and
    // 69 = 57 + 12 for move. The sizes one off a border must fail. At 9 the two differ: camera
    // insists on its first member, while move ends with an empty list.
    const Cut cuts[] = {
        {camera, 1, "", kReadError},
        {camera, 8, "", kReadError},
        {camera, 9, "", kReadError},  // the first member is read whatever the count says
        {camera, 14, "", kReadError},
        {camera, 21, "camera ( THREE );", quiet},
        {camera, 22, "", kReadError},
        {camera, 68, "", kReadError},
        {camera, 69, "camera ( THREE, < 1.000 2.000 3.000 > );", quiet},
        {move, 8, "", kReadError},
        {move, 9, "move (  );", quiet},
        {move, 10, "", kReadError},
        {move, 56, "", kReadError},
        {move, 57, "move ( < 1.000 2.000 3.000 > );", quiet},
        {move, 68, "", kReadError},
        {move, 69, "move ( < 1.000 2.000 3.000 >, 2.000 );", quiet},
    };
    for (const Cut& cut : cuts) {
        // Compares contents, which is enough to tell the two apart: their first bytes are the
        // block codes 35 and 21.
        SCOPED_TRACE(std::string(cut.block == camera ? "camera" : "move") + " cut at " +
                     std::to_string(cut.size));
        const Listing decoded = decode(wait + cut.block.substr(0, cut.size), constants);
        // The wait line is expected for each cut, and the cut statement's line comes after it only
        // when the table gives one.
        Lines expected{"wait ( 1.000 );"};
        if (!cut.line.empty()) expected.push_back(cut.line);
        EXPECT_EQ(decoded.lines, expected);
        EXPECT_EQ(decoded.error, cut.error);
    }
}

// Every cut inside a block of fixed length fails with the read error and adds none of the
// block's lines; the complete block before it stays.
TEST_F(StatementsTest, CutInsideAFixedBlockAddsNothing) {
    // One block for each of several statements whose members are fixed by the statement's code,
    // not by the count. They mix openings, one-line statements and a block end, because an opening
    // must not leave its blank line or head behind when it is cut.
    const std::string blocks[] = {
        script().block(23).floatMember(2).bytes(),
        script().block(20).string("a").identifier("b").bytes(),
        script().block(43).floatMember(3).get(3, "x").bytes(),
        script().block(29).tag("t", 1).bytes(),
        script().block(31).bytes(),
        script().block(41).random(1, 2).bytes(),
        script().block(19).vector(1, 2, 3).floatMember(3).bytes(),
        script().block(38).floatMember(1).op(17).floatMember(2).bytes(),
        script().block(39).bytes(),
        script().block(27).identifier("n").bytes(),
        script().block(25).bytes(),
    };
    // A whole flush comes before the cut block, so the expected listing is not empty and lost
    // earlier output would be noticed.
    const std::string first = script().block(31).bytes();
    for (const std::string& built : blocks) {
        // Drops the 8 bytes ahead of the block, since first already brings its own. The block's
        // code is then block[0].
        const std::string block = built.substr(8);
        SCOPED_TRACE(static_cast<int>(block[0]));
        // The uncut block has to decode without error, which shows that the errors below come from
        // the cut and not from the block.
        ASSERT_EQ(decode(first + block, constants).error, "");
        // Starts at 1 because a cut at 0 leaves just the flush, which ends normally. The flush
        // block is 9 bytes long, so it is cut at 1 to 8.
        for (std::size_t cut = 1; cut < block.size(); ++cut) {
            const Listing decoded = decode(first + block.substr(0, cut), constants);
            // ASSERT leaves the whole test at the first wrong cut, so one mistake is not reported
            // again for the cuts that follow.
            ASSERT_EQ(decoded.lines, Lines{"flush (   );"}) << "cut at " << cut;
            ASSERT_EQ(decoded.error, kReadError) << "cut at " << cut;
        }
    }
}

// Of every word only the first byte counts, and the flag byte of a block is never looked at:
// the same script with other bytes there decodes to the same text.
TEST_F(StatementsTest, UnusedBytesAreNeverLookedAt) {
    // Builds one script whose unused bytes all hold filler. Counts such as 77 for the task are
    // arbitrary, but those of camera and move must fit their members: 1 + 4 + 1 = 6 and 3 + 1 = 4.
    // Task, affect and if take the depth to 3, the first end closes the if, and the last two close
    // loop and else, so task and affect stay open.
    const auto build = [](std::uint8_t filler) {
        return ScriptBuilder()
            .filler(filler)
            .block(41, 77)
            .string("t")
            .block(19, 3)
            .identifier("a")
            .floatMember(7)
            .block(38)
            .floatMember(1)
            .op(16)
            .get(3, "g")
            .block(35, 6)
            .floatMember(3)
            .vector(1, 2, 3)
            .floatMember(4)
            .block(21, 4)
            .tag("x", 3)
            .string("s")
            .block(43)
            .floatMember(3)
            .random(1, 2)
            .block(20)
            .string("a")
            .identifier("b")
            .block(31, 8)
            .block(25)
            .block(39)
            .block(27)
            .floatMember(1)
            .block(25)
            .block(25)
            .bytes();
    };
    const Listing plain = decode(build(0x00), constants);
    ASSERT_EQ(plain.error, "");
    // The text is spelled out as well as compared between fillers. Otherwise a decode that was
    // wrong in the same way for each filler would pass.
    EXPECT_EQ(plain.lines, (Lines{"",
                                  "task ( \"t\" )",
                                  "{",
                                  "",
                                  "\taffect ( a, DOOR )",
                                  "\t{",
                                  "",
                                  "\t\tif ( $1.000 < get( THREE, \"g\" )$ )",
                                  "\t\t{",
                                  "\t\t\tcamera ( THREE, < 1.000 2.000 3.000 >, 4.000 );",
                                  "\t\t\tmove ( $tag( \"x\", THREE)$, \"s\" );",
                                  "\t\t\tdeclare ( THREE, $random( 1, 2 )$ );",
                                  "\t\t\tsound ( \"a\", b );",
                                  "\t\t\tflush (   );",
                                  "\t\t}",
                                  "",
                                  "",
                                  "\t\telse (  )",
                                  "\t\t{",
                                  "",
                                  "\t\t\tloop ( 1.000 )",
                                  "\t\t\t{",
                                  "\t\t\t}",
                                  "",
                                  "\t\t}",
                                  ""}));
    // 0x19 is 25, the code of a block end, so an unused byte taken for a statement would show up
    // as an extra "}". 0xFF sets all bits, which would change a word if more than its first byte
    // were read.
    for (const std::uint8_t filler : {0x01, 0x19, 0x5A, 0xFF}) {
        // The cast makes the trace print a number, since a std::uint8_t would be written as a
        // character.
        SCOPED_TRACE(static_cast<int>(filler));
        const Listing other = decode(build(filler), constants);
        EXPECT_EQ(other.lines, plain.lines);
        EXPECT_EQ(other.error, "");
    }
}

}  // namespace
}  // namespace korvel
