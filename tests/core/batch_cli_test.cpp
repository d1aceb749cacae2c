// korvel-decode with -o: a tree of scripts decoded into a folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "tests/support/decode_text.h"
#include "tests/support/run_process.h"
#include "tests/support/script_builder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

// The tests run korvel-decode as a separate process on small scripts made with ScriptBuilder and
// check its exit code, its messages and the files it writes. BatchDecode gives each test a fresh
// folder, with inputs under in_ and results under out_, and what single-file mode prints often
// serves as the reference for a written file. Across the tests the exit code is 0 for a run
// without trouble, 1 when a script fails or a path holds none, and 2 when the run is refused at
// the start. Files are read in binary, so line ends count, and a missing file reads as empty.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below root, by its path relative to root, with its bytes.
std::map<std::string, std::string> readTree(const fs::path& root) {
    // The map is sorted by path, so two trees compare equal whatever order the folders are walked
    // in. Folders themselves are not recorded, so an empty one makes no difference.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) tree[fs::relative(entry.path(), root).string()] = readFile(entry.path());
    return tree;
}

ProcessResult decode(const std::vector<std::string>& args, const std::string& input = {}) {
    return runProcess(KORVEL_DECODE_EXE, args, input);
}

class BatchDecode : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests running side by side apart. Removing
        // the folder first clears what an aborted run with the same number may have left.
        root_ = fs::temp_directory_path() /
                ("korvel-batch-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(in_ = root_ / "in");
        // The output folder is only named here, not made. The program has to create it, and a test
        // can take its absence as proof that nothing was written.
        out_ = root_ / "out";
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((in_ / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the program is started.
        std::ofstream(in_ / relative, std::ios::binary) << bytes;
    }

    // A tree of scripts of every sort: plain, unknown codes, cut short, in nested folders, with
    // extensions in either case, beside files that are not scripts.
    void writeMixedTree() {
        // For i = 10 the script gets four blocks with the codes 30 to 33 and the name
        // d2/sub1/s10.IBI. The number in each name keeps the outputs apart. Five scripts, those
        // with i = 0, 9, 18, 27 and 36, are cut to 5 bytes.
        for (int i = 0; i < 40; ++i) {
            ScriptBuilder script;
            for (int j = 0; j <= i % 7; ++j) script.block(static_cast<std::uint8_t>(20 + (i + j) % 30));
            const std::string number = std::to_string(i);
            script.floatMember(static_cast<float>(i)).string(std::string("s").append(number));
            std::string bytes = script.bytes();
            if (i % 9 == 0) bytes.resize(5);  // ends inside the file header
            std::string name = "d";
            name.append(std::to_string(i % 4)).append("/sub").append(std::to_string(i % 3));
            name.append("/s").append(number).append(i % 2 ? ".ibi" : ".IBI");
            write(name, bytes);
        }
        write("notes.txt", "not a script\r\n");
        write("d1/readme.md", "neither");
    }

    fs::path root_, in_, out_;
};

TEST_F(BatchDecode, EveryFileHoldsExactlyWhatSingleFileModePrints) {
    writeMixedTree();
    const ProcessResult batch = decode({"-o", out_.string(), in_.string()});
    const auto tree = readTree(out_);
    // One output for each of the 40 scripts: the cut ones get a file too, and the two text files
    // beside them get none.
    ASSERT_EQ(tree.size(), 40u);
    for (const auto& entry : fs::recursive_directory_iterator(in_)) {
        const std::string name = entry.path().string();
        if (!entry.is_regular_file() || (name.ends_with("ibi") == false && !name.ends_with("IBI")))
            continue;
        // The output keeps the script's place in the tree and changes only the extension:
        // d2/sub1/s10.IBI becomes d2/sub1/s10.txt.
        fs::path relative = fs::relative(entry.path(), in_);
        relative.replace_extension(".txt");
        const ProcessResult single = decode({name});
        // This must stop the test on a missing file, because the lookup in the next line would
        // throw.
        ASSERT_TRUE(tree.count(relative.string())) << relative;
        EXPECT_EQ(tree.at(relative.string()), single.out) << name;
    }
    EXPECT_EQ(batch.exitCode, 1) << "some scripts are cut short";
}

TEST_F(BatchDecode, OutputDoesNotDependOnTheNumberOfJobs) {
    writeMixedTree();
    // The two runs write to separate folders outside in_, so neither sees the other's files as
    // input, and the comparison covers names as well as bytes.
    decode({"-j", "1", "-o", (root_ / "one").string(), in_.string()});
    decode({"-j", "8", "-o", (root_ / "eight").string(), in_.string()});
    EXPECT_EQ(readTree(root_ / "one"), readTree(root_ / "eight"));
}

TEST_F(BatchDecode, FailuresAreNamedTheRunGoesOnAndTheSummaryCounts) {
    write("good.ibi", ScriptBuilder().bytes());
    write("unknown.ibi", ScriptBuilder().byte(24).bytes());
    // The script is cut to 5 bytes, which is the 0x5 the message must give as the end of the file.
    write("cut.ibi", ScriptBuilder().bytes().substr(0, 5));
    const std::string cut = (in_ / "cut.ibi").string();
    const ProcessResult result = decode({"-o", out_.string(), in_.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("korvel-decode: " + cut +
                              ": Read beyond end of file (file header, file ends at byte 0x5)\n"),
              std::string::npos)
        << result.err;
    // Each script with unknown codes is named with their number.
    EXPECT_NE(result.err.find("korvel-decode: " + (in_ / "unknown.ibi").string() +
                              ": 1 unknown statement code\n"),
              std::string::npos)
        << result.err;
    // The script with an unknown code counts as decoded and again among those with unknown codes,
    // so the three scripts give 2, 1 and 1. The text stops before the time, which differs from run
    // to run.
    EXPECT_NE(result.err.find("2 scripts decoded, 1 with unknown codes, 1 failed, in "),
              std::string::npos)
        << result.err;
    // The failed script keeps what was decoded before the error, as the editor would show it.
    EXPECT_EQ(readFile(out_ / "cut.txt"), headerLines(cut));
    EXPECT_TRUE(fs::exists(out_ / "good.txt"));
    EXPECT_TRUE(result.out.empty()) << "nothing but errors and the summary when not a terminal";
}

TEST_F(BatchDecode, AllGoodExitsZeroAndFilesNamedDirectlyGoToTheTopOfTheFolder) {
    write("a/one.ibi", ScriptBuilder().bytes());
    write("b/two.IBI", ScriptBuilder().bytes());
    // The scripts are named themselves and not through a folder, so their folders a and b do not
    // reappear in the output.
    const ProcessResult result =
        decode({"-o", out_.string(), (in_ / "a/one.ibi").string(), (in_ / "b/two.IBI").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(out_ / "one.txt"));
    EXPECT_TRUE(fs::exists(out_ / "two.txt"));
}

TEST_F(BatchDecode, OutputsThatWouldOverwriteAnInputStopTheRunBeforeAnythingIsWritten) {
    // The good script is named first, so a program that checked each output only just before
    // writing it would already have made first.txt.
    write("first.ibi", ScriptBuilder().bytes());
    write("notes.txt", "the only copy");
    // notes.txt named as a script decodes to in/notes.txt: itself.
    const ProcessResult overwrite =
        decode({"-o", in_.string(), (in_ / "first.ibi").string(), (in_ / "notes.txt").string()});
    EXPECT_EQ(overwrite.exitCode, 2);
    EXPECT_NE(overwrite.err.find("would overwrite the script"), std::string::npos) << overwrite.err;
    EXPECT_EQ(readFile(in_ / "notes.txt"), "the only copy");
    EXPECT_FALSE(fs::exists(in_ / "first.txt"));

    // Two scripts whose outputs would be the same file.
    write("x/same.ibi", ScriptBuilder().bytes());
    // The names differ only in folder and case of the extension. Named directly, both scripts lose
    // their folder and would end up as same.txt at the top of the output.
    write("y/same.IBI", ScriptBuilder().bytes());
    const ProcessResult clash = decode(
        {"-o", out_.string(), (in_ / "x/same.ibi").string(), (in_ / "y/same.IBI").string()});
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_NE(clash.err.find("would be written for both"), std::string::npos) << clash.err;
    // Even the output folder must not have been made, so the clash has to be found before any of
    // the writing is prepared.
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(BatchDecode, ReplacesAnEarlierOutputWholeAndKeepsItsPermissions) {
    write("a.ibi", ScriptBuilder().bytes());
    fs::create_directories(out_);
    // The old text and the mode set below are what the run must deal with: the first has to vanish
    // entirely, the second to survive.
    std::ofstream(out_ / "a.txt") << "an older and much longer decode that must not leave a tail";
    ::chmod((out_ / "a.txt").c_str(), 0640);
    EXPECT_EQ(decode({"-o", out_.string(), in_.string()}).exitCode, 0);
    EXPECT_EQ(readFile(out_ / "a.txt"), decode({(in_ / "a.ibi").string()}).out);
    // The structure starts zeroed, so if stat failed, the mode would be 0 and the comparison below
    // would fail.
    struct stat info {};
    ::stat((out_ / "a.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(readTree(out_).size(), 1u) << "no temporary file is left behind";
}

// Standard error's lines without the summary, which tells the time.
std::vector<std::string> linesBeforeSummary(const std::string& err) {
    std::vector<std::string> lines;
    // Each turn takes the text up to the next line end and goes on behind it: "a\nb\n" gives "a"
    // and "b", without an empty last entry.
    for (std::size_t start = 0; start < err.size();) {
        const std::size_t end = err.find('\n', start);
        lines.push_back(err.substr(start, end - start));
        start = end + 1;
    }
    // Only the last line can be taken as the summary. Without one, as after a quiet run, all lines
    // stay.
    if (!lines.empty() && lines.back().find(" scripts decoded, ") != std::string::npos)
        lines.pop_back();
    return lines;
}

TEST_F(BatchDecode, OffsetsGoIntoEveryOutputAsInSingleFileMode) {
    const std::string script = ScriptBuilder().block(41).string("t").block(31).block(25).bytes();
    write("a.ibi", script);
    // Without its last two bytes the script ends inside what was written last, so this output also
    // shows that offsets are kept up to the point of failure.
    write("sub/cut.ibi", script.substr(0, script.size() - 2));
    const ProcessResult result = decode({"--offsets", "-o", out_.string(), in_.string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    for (const char* name : {"a", "sub/cut"}) {
        const std::string input = (in_ / (std::string(name) + ".ibi")).string();
        const std::string written = readFile(out_ / (std::string(name) + ".txt"));
        EXPECT_EQ(written, decode({"--offsets", input}).out) << name;
        // Finding the text at position 0 means the file starts with it. The header comment belongs
        // to no byte of the script, so eight spaces fill the column where other lines have their
        // eight-digit offset.
        EXPECT_EQ(written.rfind("        \t// Generated by ", 0), 0u) << written;
        EXPECT_NE(written.find("\r\n00000008\t"), std::string::npos) << written;
    }
}

TEST_F(BatchDecode, APathWithoutCompiledScriptsIsAWarningAndExitsOne) {
    write("scripts/a.ibi", ScriptBuilder().bytes());
    write("texts/notes.txt", "not a script");
    fs::create_directories(in_ / "nothing");
    const std::string texts = (in_ / "texts").string();
    const std::string nothing = (in_ / "nothing").string();
    // The folder with a script stands between the two without, so the warnings must keep the order
    // of the command line and the run must go on after the first.
    const ProcessResult result =
        decode({"-o", out_.string(), texts, (in_ / "scripts").string(), nothing});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        linesBeforeSummary(result.err),
        (std::vector<std::string>{"korvel-decode: warning: " + texts +
                                      ": no compiled scripts in it (no file name ends in ibi)",
                                  "korvel-decode: warning: " + nothing +
                                      ": no compiled scripts in it (no file name ends in ibi)"}));
    // Paths without scripts are not counted as failed; only the exit code and the warnings tell of
    // them.
    EXPECT_NE(result.err.find("1 scripts decoded, 0 with unknown codes, 0 failed"),
              std::string::npos)
        << result.err;
    // The folder named on the command line is not part of the output path, so scripts/a.ibi lands
    // at the top.
    EXPECT_TRUE(fs::exists(out_ / "a.txt"));
}

TEST_F(BatchDecode, FailOnUnknownCountsScriptsWithUnknownCodesAsFailedAndStillWritesThem) {
    write("good.ibi", ScriptBuilder().bytes());
    // Two unknown codes in one script check that the message counts codes, not scripts, and uses
    // the plural.
    write("unknown.ibi", ScriptBuilder().byte(24).byte(200).bytes());
    const std::string unknown = (in_ / "unknown.ibi").string();
    const ProcessResult result = decode({"--fail-on-unknown", "-o", out_.string(), in_.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        linesBeforeSummary(result.err),
        std::vector<std::string>{"korvel-decode: " + unknown + ": 2 unknown statement codes"});
    // With this option the script moves from one count to another: it is no longer decoded with
    // unknown codes but failed, which leaves 1, 0 and 1.
    EXPECT_NE(result.err.find("1 scripts decoded, 0 with unknown codes, 1 failed"),
              std::string::npos)
        << result.err;
    // Counting as failed must not cost the output: the file is as complete as what single-file
    // mode prints.
    EXPECT_EQ(readFile(out_ / "unknown.txt"), decode({unknown}).out);
}

TEST_F(BatchDecode, QuietPrintsOnlyErrorsAndWarnings) {
    write("scripts/good.ibi", ScriptBuilder().bytes());
    write("scripts/unknown.ibi", ScriptBuilder().byte(24).bytes());
    // These three bytes are the whole file, hence the 0x3 in the expected message.
    write("scripts/cut.ibi", "cut");
    fs::create_directories(in_ / "empty");
    const std::string cut = (in_ / "scripts/cut.ibi").string();
    const std::string unknown = (in_ / "scripts/unknown.ibi").string();
    const std::string cutLine = "korvel-decode: " + cut +
                                ": Read beyond end of file (file header, file ends at byte 0x3)\n";
    const std::string warning = "korvel-decode: warning: " + (in_ / "empty").string() +
                                ": no compiled scripts in it (no file name ends in ibi)\n";
    // The folder with scripts comes first, so its messages precede the warning about the empty
    // one; within it cut.ibi comes before unknown.ibi.
    const std::vector<std::string> paths{(in_ / "scripts").string(), (in_ / "empty").string()};
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        // No summary, and the script with unknown codes is no error.
        {"quiet", {"--quiet"}, cutLine + warning},
        {"quiet, failing on unknown codes",
         {"-q", "--fail-on-unknown"},
         cutLine + "korvel-decode: " + unknown + ": 1 unknown statement code\n" + warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        // Four jobs and a fixed expected text together also require that messages do not depend on
        // which script finishes first. Both cases write to the same folder, so the second replaces
        // the outputs of the first.
        args.insert(args.end(), {"-j", "4", "-o", out_.string()});
        args.insert(args.end(), paths.begin(), paths.end());
        const ProcessResult result = decode(args);
        EXPECT_EQ(result.exitCode, 1);
        // The whole of standard error is compared, so a summary or any other extra line fails the
        // test.
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(fs::exists(out_ / "good.txt"));
    }
    // On a terminal, neither the progress bar nor the note of a capped -j.
    const ProcessResult terminal = runProcess(
        "/usr/bin/script", {"-qec",
                            std::string("\"") + KORVEL_DECODE_EXE + "\" -q -j 999 -o \"" +
                                out_.string() + "\" \"" + paths.front() + "\"",
                            "/dev/null"});
    // The script command runs the program on a pseudo-terminal, where output and errors arrive as
    // one stream. A progress bar would therefore show here by its bracket.
    EXPECT_EQ(terminal.out.find('['), std::string::npos) << terminal.out;
    EXPECT_EQ(terminal.out.find("note"), std::string::npos) << terminal.out;
    // This shows that the program really ran and still reports errors; without it, the two checks
    // for missing text would also pass on a run that never started.
    EXPECT_NE(terminal.out.find("cut.ibi: Read beyond end of file"), std::string::npos)
        << terminal.out;
}

TEST_F(BatchDecode, MessagesComeInTheOrderOfTheInputsWhateverTheJobs) {
    // The first script takes long and fails last of all if scripts report as they finish; the
    // others fail at once, or have unknown codes. Its PATH comes last but one on the command
    // line, so the order of the PATHs shows as well.
    std::string slow = ScriptBuilder().bytes() + std::string(4u << 20, '\x01');
    // The code is the file's last byte, so the error must name the offset one below the file's
    // size as the start of the block.
    slow.push_back(static_cast<char>(31));  // a block cut after its code
    write("z/a-slow.ibi", slow);
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) {
        // Counting from 100 gives every name three digits, so sorting by name matches sorting by
        // number. With plain numbers s10 would sort before s2.
        const std::string name = "m/s" + std::to_string(100 + i) + ".ibi";
        const std::string path = (in_ / name).string();
        // The scripts take turns: one with an unknown code, one cut short, one good. Good ones
        // print nothing, so the 30 scripts add 20 lines.
        if (i % 3 == 0) {
            write(name, ScriptBuilder().byte(24).bytes());
            expected.push_back("korvel-decode: " + path + ": 1 unknown statement code");
        } else if (i % 3 == 1) {
            write(name, "cut");
            expected.push_back("korvel-decode: " + path +
                               ": Read beyond end of file (file header, file ends at byte 0x3)");
        } else {
            write(name, ScriptBuilder().bytes());
        }
    }
    char place[80];
    std::snprintf(place, sizeof place, "block at byte 0x%zX, file ends at byte 0x%zX",
                  slow.size() - 1, slow.size());
    const std::string missing = (in_ / "missing").string();
    // The command line names z, then the missing path, then m, which is not alphabetical order.
    // Their lines therefore go in front of those collected for m.
    expected.insert(expected.begin(), {"korvel-decode: " + (in_ / "z/a-slow.ibi").string() +
                                           ": Read beyond end of file (" + place + ")",
                                       "korvel-decode: " + missing + ": File not found"});
    // One job gives the plain order, while 3 and 16 let quick scripts overtake the slow one. All
    // must print the same lines.
    for (const char* jobs : {"1", "3", "16"}) {
        SCOPED_TRACE(jobs);
        // Each run starts without the outputs of the one before, so all three do the same work.
        fs::remove_all(out_);
        const ProcessResult result = decode(
            {"-j", jobs, "-o", out_.string(), (in_ / "z").string(), missing, (in_ / "m").string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(linesBeforeSummary(result.err), expected);
    }
}

TEST(SingleDecode, DashReadsStandardInput) {
    const ProcessResult result = runProcess(KORVEL_DECODE_EXE, {"-"}, ScriptBuilder().byte(24).bytes());
    // In single-file mode an unknown code alone is no failure; it only shows in the text.
    EXPECT_EQ(result.exitCode, 0);
    // With no file name to show, the comment lines name the input by the dash itself.
    EXPECT_EQ(result.out, commentLines("-") + " *** UNKNOWN COMMAND OR ERROR: 24\r\n");
}

TEST(BatchUsage, WrongCommandLinesExitTwo) {
    // The cases are standard input together with an output folder, a job count of zero, one that
    // is no number, a job count without an output folder, two scripts without one, and an output
    // folder without any input.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-o", "/tmp", "-"}, {"-j", "0", "-o", "/tmp", "x"}, {"-j", "x", "-o", "/tmp", "x"},
             {"-j", "2", "x.ibi"}, {"a.ibi", "b.ibi"}, {"-o", "/tmp"}}) {
        const ProcessResult result = runProcess(KORVEL_DECODE_EXE, args);
        EXPECT_EQ(result.exitCode, 2) << args.front();
        // The usage goes to standard error and standard output stays empty, so a caller that reads
        // the decoded text from there never gets the usage in its place.
        EXPECT_NE(result.err.find("Usage: korvel-decode"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
}  // namespace korvel::testing
