// korvel-decode with one script: what reaches standard output and standard error, the exit
// status, and where the default constants.ini is looked for. Runs the built program.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/decode_text.h"
#include "tests/support/run_process.h"
#include "tests/support/script_builder.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::commentLines;
using testing::ProcessResult;
using testing::ScriptBuilder;

using testing::TempDir;

// Runs the built program without passing any standard input. Tests that feed it bytes or start
// another program call runProcess themselves.
ProcessResult decode(const std::vector<std::string>& args) {
    return testing::runProcess(KORVEL_DECODE_EXE, args);
}

TEST(DecodeCli, WritesEveryLineWithItsCrLfAndQuotesTheScriptAsGiven) {
    TempDir dir;
    // Both codes are unknown as statements, and the expected text lists them together on one line,
    // "24 200", rather than on a line for each.
    const std::string absolute = dir.write("s.ibi", ScriptBuilder().byte(24).byte(200).bytes());
    // A relative path with ".." in it is quoted just as it was typed.
    const std::string relative = std::filesystem::relative(absolute).string();
    // The path is relative to the test's own working directory, so the child has to run in that
    // same directory to find the script.
    const ProcessResult result = decode({relative});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, commentLines(relative) + " *** UNKNOWN COMMAND OR ERROR: 24 200\r\n");
    EXPECT_EQ(result.err, "");  // the build puts a constants.ini beside the program
}

TEST(DecodeCli, ScriptThatFailsKeepsTheLinesBeforeTheErrorAndExitsOne) {
    TempDir dir;
    // Five bytes end inside the file header, so decoding fails before the first block. The comment
    // lines are expected all the same, followed by an empty line, whereas a script that cannot be
    // opened yields no text.
    const std::string cut = dir.write("cut.ibi", ScriptBuilder().bytes().substr(0, 5));
    const struct {
        std::string script;
        std::string out;
        std::string message;
    } cases[] = {
        {cut, commentLines(cut) + "\r\n",
         "Read beyond end of file (file header, file ends at byte 0x5)"},
        {dir.file("missing.ibi"), "", "File not found"},
        {dir.file("missing/s.ibi"), "", "Invalid filename"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = decode({c.script});
        EXPECT_EQ(result.exitCode, 1) << c.script;
        EXPECT_EQ(result.out, c.out) << c.script;
        // The whole of standard error is compared, so a second message, such as a warning about
        // constants, would fail the test too.
        EXPECT_EQ(result.err, "korvel-decode: " + c.script + ": " + c.message + "\n");
    }
}

// A script of several blocks, each adding lines, an unknown code among them; blockOffsets()
// says where each block is.
ScriptBuilder severalBlocks() {
    // The task and the if nest, and the two blocks of code 25 close them innermost first. The last
    // block must add a line of its own, because the cut case of the offsets test expects exactly
    // its offset to disappear.
    ScriptBuilder script;
    script.block(41).string("t");                           // task: a header and "{"
    script.block(38).floatMember(1).op(17).floatMember(2);  // if
    script.block(23).floatMember(2);                        // wait
    script.byte(200);                                       // unknown: onto the wait's line
    script.block(25);                                       // end of if
    script.block(31);                                       // flush
    script.block(25);                                       // end of task
    return script;
}

// The text without the offset prefix of every line, and the prefixes seen, each once in order.
// A line without a well-formed prefix is a fault of its own.
struct Unprefixed {
    std::string text;
    // Merges only neighbouring lines with equal prefixes. An offset that came back after a
    // different one would be listed twice and so fail the comparison.
    std::vector<std::string> prefixes;
};

// Splits at CR LF and takes nine characters off each line: eight of prefix and a tab. Malformed
// text throws, which GoogleTest reports as a failure of the calling test; empty text gives an
// empty result.
Unprefixed removeOffsets(const std::string& text) {
    Unprefixed result;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        // Without this check the arithmetic below would run on npos, and a last line that lost its
        // line end would go unnoticed.
        if (end == std::string::npos) throw std::runtime_error("no CR LF after the last line");
        const std::string line = text.substr(start, end + 2 - start);
        // The length is tested first, so that line[8] is read only where it exists.
        if (line.size() < 9 || line[8] != '\t') throw std::runtime_error("no prefix: " + line);
        const std::string prefix = line.substr(0, 8);
        // A prefix is either eight blanks or eight uppercase hex digits, not a mixture. "    00A0"
        // is not all blanks, so it is held to the digits and its first blank is rejected.
        if (prefix.find_first_not_of(prefix == "        " ? " " : "0123456789ABCDEF") !=
            std::string::npos) {
            throw std::runtime_error("not an offset: " + prefix);
        }
        // One block can write several lines, as the task does with its header and "{"; they share
        // an offset, which is recorded once.
        if (result.prefixes.empty() || result.prefixes.back() != prefix)
            result.prefixes.push_back(prefix);
        // The CR LF stays on the line, so the joined text can be compared byte for byte with a run
        // without offsets.
        result.text += line.substr(9);
        start = end + 2;
    }
    return result;
}

// Builds the prefixes that removeOffsets should have collected, in order: the blank one first,
// then one for each block.
std::vector<std::string> hexOffsets(const std::vector<std::size_t>& offsets) {
    std::vector<std::string> hex{"        "};  // the comment lines at the top
    for (const std::size_t offset : offsets) {
        char text[16];
        // Pads to eight uppercase digits, so 26 becomes "0000001A". Eight digits and the
        // terminator fit well within the buffer.
        std::snprintf(text, sizeof text, "%08zX", offset);
        hex.push_back(text);
    }
    return hex;
}

TEST(DecodeCli, OffsetsPrecedeEveryLineOfThePlainTextWithItsBlocksOffset) {
    TempDir dir;
    const ScriptBuilder script = severalBlocks();
    const std::string path = dir.write("s.ibi", script.bytes());
    // One byte less leaves the last block incomplete while all blocks before it stay whole.
    const std::string cutPath = dir.write("cut.ibi", script.bytes().substr(0, script.size() - 1));
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::size_t blocks;  // how many of the script's blocks get into the text
    } cases[] = {
        {"file", {path}, "", 0, script.blockOffsets().size()},
        {"standard input", {"-"}, script.bytes(), 0, script.blockOffsets().size()},
        // The last block cut: the lines before it are written, with their offsets.
        {"cut script", {cutPath}, "", 1, script.blockOffsets().size() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> withOffsets{"--offsets"};
        withOffsets.insert(withOffsets.end(), c.args.begin(), c.args.end());
        // The run without the option serves as the reference, so this test need not spell out the
        // decoded text and stays valid when the wording of a statement changes.
        const ProcessResult plain = testing::runProcess(KORVEL_DECODE_EXE, c.args, c.input);
        const ProcessResult offsets = testing::runProcess(KORVEL_DECODE_EXE, withOffsets, c.input);
        EXPECT_EQ(offsets.exitCode, c.exitCode);
        EXPECT_EQ(offsets.err, plain.err);
        // Two empty outputs would make the text comparison below hold without testing anything.
        ASSERT_NE(plain.out, "");
        const Unprefixed unprefixed = removeOffsets(offsets.out);
        EXPECT_EQ(unprefixed.text, plain.out);
        // Takes the offsets of the first c.blocks blocks, so that number must not exceed the
        // blocks in the script.
        std::vector<std::size_t> expected(script.blockOffsets().begin(),
                                          script.blockOffsets().begin() + c.blocks);
        EXPECT_EQ(unprefixed.prefixes, hexOffsets(expected));
    }
}

TEST(DecodeCli, ACutScriptsErrorSaysWhichBlockWasCutAndWhereTheFileEnds) {
    TempDir dir;
    // The file header takes 8 bytes, the first block 9 for its header and 12 for the float, so the
    // last block starts at 29, or 0x1D. Its 9-byte header and 13-byte text end the script at 51;
    // less 3 bytes, the file ends at 48, or 0x30, inside the text.
    const ScriptBuilder script = ScriptBuilder().block(23).floatMember(2).block(41).string("task");
    const std::size_t lastBlock = script.blockOffsets().back();
    // The fixed words take 38 characters and two 64-bit offsets at most 32 digits, so 96 is enough
    // with the terminator.
    char place[96];
    std::snprintf(place, sizeof place, "block at byte 0x%zX, file ends at byte 0x%zX", lastBlock,
                  script.size() - 3);
    const std::string cut = dir.write("cut.ibi", script.bytes().substr(0, script.size() - 3));
    // Three bytes do not fill the file header, so there is no block to name and the message speaks
    // of the header instead.
    const std::string header = dir.write("header.ibi", script.bytes().substr(0, 3));
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {{cut}, "", cut + ": Read beyond end of file (" + place + ")"},
        {{"-"},
         script.bytes().substr(0, script.size() - 3),
         std::string("-: Read beyond end of file (") + place + ")"},
        {{header}, "", header + ": Read beyond end of file (file header, file ends at byte 0x3)"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = testing::runProcess(KORVEL_DECODE_EXE, c.args, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "korvel-decode: " + c.err + "\n");
    }
}

TEST(DecodeCli, AFolderWithoutOutputFolderIsRefusedWithAHint) {
    TempDir dir;
    dir.write("s.ibi", ScriptBuilder().bytes());
    const std::string link = dir.file("link");
    std::filesystem::create_directory(dir.file("sub"));
    // A link to a folder must be refused like the folder itself, with the link's own name in the
    // message.
    std::filesystem::create_directory_symlink(dir.file("sub"), link);
    for (const std::string& folder : {dir.path(), link}) {
        const ProcessResult result = decode({folder});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // rfind with position 0 can match only at the start, so a result of 0 means that standard
        // error begins with this text. The rest of the usage is left open.
        EXPECT_EQ(result.err.rfind("korvel-decode: " + folder +
                                       ": is a folder; to decode the scripts in it, use -o "
                                       "OUTDIR\nUsage: korvel-decode ",
                                   0),
                  0u)
            << result.err;
    }
}

TEST(DecodeCli, FailOnUnknownFailsAScriptWithUnknownCodesAndStillWritesItsText) {
    TempDir dir;
    const std::string unknown =
        dir.write("unknown.ibi", ScriptBuilder().byte(24).byte(200).bytes());
    // A count of one checks the singular "code" in the message.
    const std::string one = dir.write("one.ibi", ScriptBuilder().byte(24).bytes());
    const std::string clean = dir.write("clean.ibi", ScriptBuilder().block(31).bytes());
    const struct {
        std::vector<std::string> args;
        std::string script;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"--fail-on-unknown", unknown}, unknown, 1, unknown + ": 2 unknown statement codes\n"},
        {{"--fail-on-unknown", one}, one, 1, one + ": 1 unknown statement code\n"},
        {{"--fail-on-unknown", "-"}, "-", 1, "-: 2 unknown statement codes\n"},
        {{unknown}, unknown, 0, ""},
        {{"--fail-on-unknown", clean}, clean, 0, ""},
    };
    for (const auto& c : cases) {
        // Only "-" reads standard input, so only that case is given the script's bytes; the others
        // get an empty input.
        const ProcessResult result =
            testing::runProcess(KORVEL_DECODE_EXE, c.args,
                                c.script == "-" ? ScriptBuilder().byte(24).byte(200).bytes() : "");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
        // An empty c.err stands for complete silence, so the program's prefix is added only where
        // a message is expected.
        EXPECT_EQ(result.err, c.err.empty() ? "" : "korvel-decode: " + c.err);
        // The text is the same as without the option.
        const ProcessResult plain =
            testing::runProcess(KORVEL_DECODE_EXE, {c.script},
                                c.script == "-" ? ScriptBuilder().byte(24).byte(200).bytes() : "");
        EXPECT_EQ(result.out, plain.out) << c.script;
    }
}

TEST(DecodeCli, FullStandardOutputIsReportedAsDiskFullOfStandardOutput) {
    TempDir dir;
    const std::string script = dir.write("s.ibi", ScriptBuilder().bytes());
    // The shell receives the decoder as $0 and the script as $1, which spares quoting their paths.
    // Because of exec the decoder replaces the shell, and the exit status is its own. On Linux
    // every write to /dev/full fails as if the disk were full.
    const ProcessResult result = testing::runProcess(
        "/bin/sh", {"-c", "exec \"$0\" \"$1\" >/dev/full", KORVEL_DECODE_EXE, script});
    EXPECT_EQ(result.exitCode, 1);
    // The script is fine; it is standard output that is full.
    EXPECT_EQ(result.err, "korvel-decode: standard output: Disk full\n");
}

TEST(DecodeCli, ConstantsFileThatDoesNotLoadStopsBeforeDecodingWithExitTwo) {
    TempDir dir;
    const std::string script = dir.write("s.ibi", ScriptBuilder().bytes());
    const std::string good = dir.write("good.ini", "3,THREE\r\n");
    // 1e39 is beyond the largest float, about 3.4e38. The valid line before it shows that one bad
    // entry rejects the whole file.
    const std::string overflow = dir.write("overflow.ini", "3,THREE\r\n1e39,BIG\r\n");
    const std::string missing = dir.file("missing.ini");

    // Shows first that the option works with a sound table, so the failures below come from the
    // files and not from the option.
    const ProcessResult loaded = decode({"--constants", good, script});
    EXPECT_EQ(loaded.exitCode, 0);
    EXPECT_EQ(loaded.out, commentLines(script) + "\r\n");
    EXPECT_EQ(loaded.err, "");

    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {missing, "File not found"},
        {overflow, "Floating point overflow"},
        {dir.path(), "File access denied"},
        {"", "File not found"},  // an empty name is a file that is not there, not the default
    };
    for (const auto& c : cases) {
        const ProcessResult result = decode({"--constants", c.file, script});
        // A table named on the command line is required, hence exit status 2 and no text. The
        // default table in the next test merely causes a warning.
        EXPECT_EQ(result.exitCode, 2) << c.file;
        EXPECT_EQ(result.out, "") << c.file;
        EXPECT_EQ(result.err, "korvel-decode: " + c.file + ": " + c.message + "\n");
    }
}

TEST(DecodeCli, DefaultConstantsAreTheOnesBesideTheProgramAndMayBeMissing) {
    // A copy of the program in a folder of its own, whatever it is called.
    TempDir dir;
    const std::string program = dir.file("renamed-decoder");
    std::filesystem::copy_file(KORVEL_DECODE_EXE, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The script lies in a different folder from the program, so a table looked up beside the
    // script would not be mistaken for the one beside the program.
    TempDir scripts;
    const std::string script = scripts.write("s.ibi", ScriptBuilder().byte(24).bytes());
    const std::string expectedOut = commentLines(script) + " *** UNKNOWN COMMAND OR ERROR: 24\r\n";
    const std::string beside = dir.file("constants.ini");

    // The three runs depend on their order: no table yet, then a broken one, then a good one
    // written under the same name.
    const ProcessResult missing = testing::runProcess(program, {script});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out, expectedOut);
    EXPECT_NE(missing.err.find("warning: " + beside + ": File not found"), std::string::npos)
        << missing.err;

    // A broken table beside the program shows that this is the file read; decoding goes on.
    dir.write("constants.ini", "1e39,BIG\r\n");
    const ProcessResult broken = testing::runProcess(program, {script});
    EXPECT_EQ(broken.exitCode, 0);
    EXPECT_EQ(broken.out, expectedOut);
    EXPECT_NE(broken.err.find("warning: " + beside + ": Floating point overflow"),
              std::string::npos)
        << broken.err;

    dir.write("constants.ini", "3,THREE\r\n");
    const ProcessResult good = testing::runProcess(program, {script});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.err, "");
}

TEST(DecodeCli, WrongCommandLinesExitTwoWithWhatIsWrongAndTheUsage) {
    TempDir dir;
    const std::string script = dir.write("s.ibi", ScriptBuilder().bytes());
    // "-xy" is reported as '-x', since short options are read letter by letter. "--constants"
    // comes last in its case so that no word is left to be its value.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no script given"},
        {{script, script}, "several scripts need -o OUTDIR"},
        {{"--bogus", script}, "unknown option '--bogus'"},
        {{"-xy", script}, "unknown option '-x'"},
        {{script, "--constants"}, "option '--constants' needs a value"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = decode(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_EQ(result.err.rfind("korvel-decode: " + c.message + "\nUsage: korvel-decode ", 0),
                  0u)
            << result.err;
    }
}

TEST(DecodeCli, HelpAndVersionGoToStandardOutput) {
    const ProcessResult help = decode({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: korvel-decode ", 0), 0u);
    // Every option is described.
    for (const char* option : {"--constants", "--output", "--jobs", "--offsets",
                               "--fail-on-unknown", "--quiet", "--help", "--version"})
        EXPECT_TRUE(help.out.find(std::string(", ") + option) != std::string::npos ||
                    help.out.find(std::string("\n      ") + option) != std::string::npos)
            << option;
    EXPECT_EQ(help.err, "");

    const ProcessResult version = decode({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvel-decode (Korvel v1.0)\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace korvel
