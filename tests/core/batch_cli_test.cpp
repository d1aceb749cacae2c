// korvel-decode with -o: a tree of scripts decoded into a folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/support/decode_text.h"
#include "tests/support/run_process.h"
#include "tests/support/script_builder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below root, by its path relative to root, with its bytes.
std::map<std::string, std::string> readTree(const fs::path& root) {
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
        root_ = fs::temp_directory_path() /
                ("korvel-batch-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(in_ = root_ / "in");
        out_ = root_ / "out";
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((in_ / relative).parent_path());
        std::ofstream(in_ / relative, std::ios::binary) << bytes;
    }

    // A tree of scripts of every sort: plain, unknown codes, cut short, in nested folders, with
    // extensions in either case, beside files that are not scripts.
    void writeMixedTree() {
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
    ASSERT_EQ(tree.size(), 40u);
    for (const auto& entry : fs::recursive_directory_iterator(in_)) {
        const std::string name = entry.path().string();
        if (!entry.is_regular_file() || (name.ends_with("ibi") == false && !name.ends_with("IBI")))
            continue;
        fs::path relative = fs::relative(entry.path(), in_);
        relative.replace_extension(".txt");
        const ProcessResult single = decode({name});
        ASSERT_TRUE(tree.count(relative.string())) << relative;
        EXPECT_EQ(tree.at(relative.string()), single.out) << name;
    }
    EXPECT_EQ(batch.exitCode, 1) << "some scripts are cut short";
}

TEST_F(BatchDecode, OutputDoesNotDependOnTheNumberOfJobs) {
    writeMixedTree();
    decode({"-j", "1", "-o", (root_ / "one").string(), in_.string()});
    decode({"-j", "8", "-o", (root_ / "eight").string(), in_.string()});
    EXPECT_EQ(readTree(root_ / "one"), readTree(root_ / "eight"));
}

TEST_F(BatchDecode, FailuresAreNamedTheRunGoesOnAndTheSummaryCounts) {
    write("good.ibi", ScriptBuilder().bytes());
    write("unknown.ibi", ScriptBuilder().byte(24).bytes());
    write("cut.ibi", ScriptBuilder().bytes().substr(0, 5));
    const std::string cut = (in_ / "cut.ibi").string();
    const ProcessResult result = decode({"-o", out_.string(), in_.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("korvel-decode: " + cut + ": Read beyond end of file\n"),
              std::string::npos)
        << result.err;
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
    const ProcessResult result =
        decode({"-o", out_.string(), (in_ / "a/one.ibi").string(), (in_ / "b/two.IBI").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(out_ / "one.txt"));
    EXPECT_TRUE(fs::exists(out_ / "two.txt"));
}

TEST_F(BatchDecode, OutputsThatWouldOverwriteAnInputStopTheRunBeforeAnythingIsWritten) {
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
    write("y/same.IBI", ScriptBuilder().bytes());
    const ProcessResult clash = decode(
        {"-o", out_.string(), (in_ / "x/same.ibi").string(), (in_ / "y/same.IBI").string()});
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_NE(clash.err.find("would be written for both"), std::string::npos) << clash.err;
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(BatchDecode, ReplacesAnEarlierOutputWholeAndKeepsItsPermissions) {
    write("a.ibi", ScriptBuilder().bytes());
    fs::create_directories(out_);
    std::ofstream(out_ / "a.txt") << "an older and much longer decode that must not leave a tail";
    ::chmod((out_ / "a.txt").c_str(), 0640);
    EXPECT_EQ(decode({"-o", out_.string(), in_.string()}).exitCode, 0);
    EXPECT_EQ(readFile(out_ / "a.txt"), decode({(in_ / "a.ibi").string()}).out);
    struct stat info {};
    ::stat((out_ / "a.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(readTree(out_).size(), 1u) << "no temporary file is left behind";
}

TEST(SingleDecode, DashReadsStandardInput) {
    const ProcessResult result = runProcess(KORVEL_DECODE_EXE, {"-"}, ScriptBuilder().byte(24).bytes());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, commentLines("-") + " *** UNKNOWN COMMAND OR ERROR: 24\r\n");
}

TEST(BatchUsage, WrongCommandLinesExitTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-o", "/tmp", "-"}, {"-j", "0", "-o", "/tmp", "x"}, {"-j", "x", "-o", "/tmp", "x"},
             {"-j", "2", "x.ibi"}, {"a.ibi", "b.ibi"}, {"-o", "/tmp"}}) {
        const ProcessResult result = runProcess(KORVEL_DECODE_EXE, args);
        EXPECT_EQ(result.exitCode, 2) << args.front();
        EXPECT_NE(result.err.find("Usage: korvel-decode"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

}  // namespace
}  // namespace korvel::testing
