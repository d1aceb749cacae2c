// korvel-decode with one script: what reaches standard output and standard error, the exit
// status, and where the default constants.ini is looked for. Runs the built program.

#include <gtest/gtest.h>
#include <stdlib.h>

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

ProcessResult decode(const std::vector<std::string>& args) {
    return testing::runProcess(KORVEL_DECODE_EXE, args);
}

TEST(DecodeCli, WritesEveryLineWithItsCrLfAndQuotesTheScriptAsGiven) {
    TempDir dir;
    const std::string absolute = dir.write("s.ibi", ScriptBuilder().byte(24).byte(200).bytes());
    // A relative path with ".." in it is quoted just as it was typed.
    const std::string relative = std::filesystem::relative(absolute).string();
    const ProcessResult result = decode({relative});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, commentLines(relative) + " *** UNKNOWN COMMAND OR ERROR: 24 200\r\n");
    EXPECT_EQ(result.err, "");  // the build puts a constants.ini beside the program
}

TEST(DecodeCli, ScriptThatFailsKeepsTheLinesBeforeTheErrorAndExitsOne) {
    TempDir dir;
    const std::string cut = dir.write("cut.ibi", ScriptBuilder().bytes().substr(0, 5));
    const struct {
        std::string script;
        std::string out;
        std::string message;
    } cases[] = {
        {cut, commentLines(cut) + "\r\n", "Read beyond end of file"},
        {dir.file("missing.ibi"), "", "File not found"},
        {dir.file("missing/s.ibi"), "", "Invalid filename"},
        {dir.path(), "", "File access denied"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = decode({c.script});
        EXPECT_EQ(result.exitCode, 1) << c.script;
        EXPECT_EQ(result.out, c.out) << c.script;
        EXPECT_EQ(result.err, "korvel-decode: " + c.script + ": " + c.message + "\n");
    }
}

TEST(DecodeCli, FullStandardOutputIsReportedAsDiskFullOfStandardOutput) {
    TempDir dir;
    const std::string script = dir.write("s.ibi", ScriptBuilder().bytes());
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
    const std::string overflow = dir.write("overflow.ini", "3,THREE\r\n1e39,BIG\r\n");
    const std::string missing = dir.file("missing.ini");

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
    TempDir scripts;
    const std::string script = scripts.write("s.ibi", ScriptBuilder().byte(24).bytes());
    const std::string expectedOut = commentLines(script) + " *** UNKNOWN COMMAND OR ERROR: 24\r\n";
    const std::string beside = dir.file("constants.ini");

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
        EXPECT_EQ(result.err.rfind("korvel-decode: " + c.message +
                                       "\nUsage: korvel-decode [--constants FILE] SCRIPT\n",
                                   0),
                  0u)
            << result.err;
    }
}

TEST(DecodeCli, HelpAndVersionGoToStandardOutput) {
    const ProcessResult help = decode({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: korvel-decode [--constants FILE] SCRIPT\n", 0), 0u);
    EXPECT_EQ(help.err, "");

    const ProcessResult version = decode({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvel-decode (Korvel v1.0)\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace korvel
