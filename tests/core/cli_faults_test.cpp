// korvel-decode against the faults a hostile or unlucky user meets: outputs that are no regular
// files or are one file, scripts and folders that cannot be read, limits on threads and file
// sizes, signals, a full or closed standard output, and names that would talk to the terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/file_faults.h"
#include "tests/support/run_process.h"
#include "tests/support/script_builder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNobody = "65534";

std::string goodScript() { return ScriptBuilder().block(31).bytes(); }  // one flush

// A script whose decode writes hundreds of megabytes: long enough to be interrupted.
std::string slowScript() { return std::string(8, '\0') + std::string(96u << 20, '\x01'); }

// Every temporary that a write left below root.
std::vector<std::string> temporariesBelow(const fs::path& root) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().string().rfind(".korvel-", 0) == 0) found.push_back(it->path());
    }
    return found;
}

class DecodeFaults : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("korvel-faults-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "in");
        fs::create_directories(root_ / "out");
        // Open to every user, for the tests that run the decoder as nobody.
        for (const char* folder : {"", "in", "out"}) ::chmod((root_ / folder).c_str(), 0777);
    }
    void TearDown() override {
        // Give back what a test took away, so the tree can go.
        std::error_code error;
        for (fs::recursive_directory_iterator it(root_, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory() && !it->is_symlink()) ::chmod(it->path().c_str(), 0777);
        }
        fs::remove_all(root_, error);
    }

    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    void write(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
        ::chmod(path(relative).c_str(), 0666);
    }

    // Runs korvel-decode through bash, in root, with its path in $KD; as nobody when asked (root
    // reads every file, so only another user meets a file or folder it may not read). Nobody
    // runs a copy inside root: the build folder may lie where only its owner can reach.
    // A limit on the processes of a user counts every process of that user on the machine: a
    // test that sets one runs as a user of its own (user), whom nothing else runs as.
    ProcessResult run(const std::string& command, bool asNobody = false,
                      const std::string& user = kNobody) const {
        std::vector<std::string> args;
        std::string program = "/bin/bash";
        std::string decoder = KORVEL_DECODE_EXE;
        if (asNobody && ::geteuid() == 0) {
            program = "/usr/bin/setpriv";
            args = {"--reuid=" + user, "--regid=" + user, "--clear-groups", "/bin/bash"};
            decoder = copyOfTheDecoder();
        }
        // No user's constants table: the one beside the decoder, which a test user can read.
        args.insert(args.end(), {"-c",
                                 "cd \"$1\" && export KD=\"$2\" XDG_CONFIG_HOME=\"$1/no-config\" && " +
                                     command,
                                 "bash",
                                 root_.string(), decoder});
        return runProcess(program, args);
    }

    std::string copyOfTheDecoder() const {
        const fs::path folder = root_ / "bin";
        fs::create_directories(folder);
        for (const fs::path& from : {fs::path(KORVEL_DECODE_EXE),
                                    fs::path(KORVEL_DECODE_EXE).parent_path() / "constants.ini"}) {
            fs::copy_file(from, folder / from.filename(), fs::copy_options::overwrite_existing);
        }
        ::chmod(folder.c_str(), 0755);
        return (folder / "korvel-decode").string();
    }

    fs::path root_;
};

TEST_F(DecodeFaults, OutputsThatAreNoRegularFilesAreLeftAsTheyAre) {
    for (const char* name : {"a", "b", "c"}) write(std::string("in/") + name + ".ibi", goodScript());
    fs::create_directories(root_ / "out/dev");
    ::mkfifo(path("out/dev/fifo").c_str(), 0666);
    ::mkfifo(path("out/b.txt").c_str(), 0666);
    fs::create_symlink("dev/fifo", root_ / "out/a.txt");
    // A device of our own, like /dev/null: a decoder that replaced it must not destroy a real one.
    const bool device = ::mknod(path("out/dev/null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (!device) ::mkfifo(path("out/dev/null").c_str(), 0666);
    fs::create_symlink("dev/null", root_ / "out/c.txt");

    const ProcessResult result = run("\"$KD\" -o out in");
    EXPECT_EQ(result.exitCode, 1);
    for (const char* name : {"a", "b", "c"})
        EXPECT_NE(result.err.find(std::string("out/") + name + ".txt: Not a regular file"),
                  std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_fifo(root_ / "out/dev/fifo"));
    EXPECT_TRUE(fs::is_fifo(root_ / "out/b.txt"));
    EXPECT_TRUE(device ? fs::is_character_file(root_ / "out/dev/null")
                       : fs::is_fifo(root_ / "out/dev/null"));
    EXPECT_TRUE(fs::is_symlink(root_ / "out/c.txt"));
}

TEST_F(DecodeFaults, AScriptThatCannotBeOpenedLeavesItsEarlierOutputAlone) {
    write("in/a.ibi", goodScript());
    ::chmod(path("in/a.ibi").c_str(), 0);
    write("out/a.txt", "the earlier decode\r\n");
    const ProcessResult result = run("\"$KD\" -o out in", true);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("in/a.ibi: File access denied"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(path("out/a.txt")), "the earlier decode\r\n");
}

TEST_F(DecodeFaults, OutputsThatAreOneFileThroughLinksStopTheRunBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::vector<std::string> scripts;
        const char* link;
        const char* leadsTo;
    };
    const Case cases[] = {
        {"folder link", {"in/a/x.ibi", "in/b/x.ibi"}, "out/a", "b"},
        {"file link", {"in/x.ibi", "in/y.ibi"}, "out/x.txt", "y.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "in");
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        for (const std::string& script : c.scripts) write(script, goodScript());
        fs::create_symlink(c.leadsTo, root_ / c.link);
        const ProcessResult result = run("\"$KD\" -o out in");
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("nothing written"), std::string::npos) << result.err;
        EXPECT_EQ(namesIn(path("out")), std::vector<std::string>{fs::path(c.link).filename()});
    }
}

TEST_F(DecodeFaults, AFolderThatCannotBeSearchedIsReportedInItsPlaceAndCounted) {
    write("in/a.ibi", "cut");
    write("in/secret/b.ibi", goodScript());
    write("in/z.ibi", "cut");
    ::chmod(path("in/secret").c_str(), 0);
    const ProcessResult result = run("\"$KD\" -j 4 -o out in", true);
    EXPECT_EQ(result.exitCode, 1);
    const std::string cut = ": Read beyond end of file (file header, file ends at byte 0x3)\n";
    const std::string expected = "korvel-decode: in/a.ibi" + cut +
                                 "korvel-decode: in/secret: File access denied\n"
                                 "korvel-decode: in/z.ibi" + cut +
                                 "korvel-decode: 0 scripts decoded, 0 with unknown codes, 3 failed";
    EXPECT_EQ(result.err.rfind(expected, 0), 0u)
        << result.err;
}

TEST_F(DecodeFaults, ThousandsOfReportsBehindAScriptStillBeingReadWaitAndComeInOrder) {
    // The first script is a pipe that gets its bytes only once the rest of the batch had every
    // chance to finish: the workers stop short of it rather than hold the lines of every later
    // script, and when it ends every line comes out in order.
    constexpr int kScripts = 4500;
    std::string expected;
    for (int i = 0; i < kScripts; ++i) {
        const std::string name = "in/s" + std::to_string(10000 + i) + ".ibi";
        write(name, "cut");
        expected += "korvel-decode: " + name +
                    ": Read beyond end of file (file header, file ends at byte 0x3)\n";
    }
    const ProcessResult result =
        run("mkfifo first.ibi; exec 3<>first.ibi; "
            "( exec 3>&-; \"$KD\" -j 6 -o out first.ibi in 2>err.txt; echo $? >status.txt ) & "
            "for i in $(seq 400); do "
            "  [ \"$(find out -name '*.txt' | wc -l)\" -ge 4000 ] && break; sleep 0.05; done; "
            "sleep 0.5; find out -name '*.txt' | wc -l; "
            "printf '\\0\\0\\0\\0\\0\\0\\0\\0' >&3; exec 3>&-; wait");
    const int decodedBeforeTheFirst = std::stoi(result.out);
    EXPECT_GT(decodedBeforeTheFirst, 100);
    EXPECT_LT(decodedBeforeTheFirst, kScripts);
    EXPECT_EQ(readFile(path("status.txt")), "1\n");
    const std::string err = readFile(path("err.txt"));
    EXPECT_TRUE(err.rfind(expected, 0) == 0) << err.substr(0, 2000);
    EXPECT_NE(err.find("1 scripts decoded, 0 with unknown codes, 4500 failed"), std::string::npos);
    EXPECT_EQ(namesIn(path("out")).size(), kScripts + 1u);
}

TEST_F(DecodeFaults, TooManyJobsOrTooFewThreadsStillDecodeEverything) {
    for (int i = 0; i < 20; ++i) write("in/s" + std::to_string(i) + ".ibi", goodScript());
    struct Case {
        const char* name;
        const char* command;
        bool asNobody;  // the process limit binds only a user without privileges
        const char* note;
    };
    const Case cases[] = {
        {"-j beyond reason", "\"$KD\" -j 1000009 -o out in", false, "-j 1000009"},
        {"threads refused", "prlimit --nproc=4 \"$KD\" -j 200 -o out in", true, "workers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "out");
        const ProcessResult result =
            run(c.command, c.asNobody, std::to_string(60000 + ::getpid() % 5000));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find(c.note), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("20 scripts decoded"), std::string::npos) << result.err;
        EXPECT_EQ(namesIn(path("out")).size(), 20u);
    }
}

TEST_F(DecodeFaults, AFileSizeLimitFailsTheScriptThatMeetsItAndTheRunGoesOn) {
    write("in/a-small.ibi", goodScript());
    write("in/b-large.ibi", std::string(8, '\0') + std::string(10000, '\x01'));
    write("in/c-small.ibi", goodScript());
    const ProcessResult result = run("prlimit --fsize=4096 \"$KD\" -j 1 -o out in");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("out/b-large.txt: Disk full"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("2 scripts decoded, 0 with unknown codes, 1 failed"),
              std::string::npos) << result.err;
    EXPECT_EQ(namesIn(path("out")), (std::vector<std::string>{"a-small.txt", "c-small.txt"}));
}

TEST_F(DecodeFaults, AbsolutePathsNeedNoWorkingDirectory) {
    write("in/a.ibi", goodScript());
    const ProcessResult result =
        run("mkdir gone && cd gone && rmdir ../gone && \"$KD\" -o \"$1/out\" \"$1/in\"");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(namesIn(path("out")), std::vector<std::string>{"a.txt"});
}

TEST_F(DecodeFaults, AnInterruptedBatchRemovesItsTemporariesAndSaysWhatItDid) {
    write("in/a.ibi", goodScript());
    write("in/b.ibi", slowScript());
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        fs::remove_all(root_ / "out");
        const std::string err = path("err.txt");
        const pid_t child = ::fork();
        if (child == 0) {
            std::freopen(err.c_str(), "w", stderr);
            ::execl(KORVEL_DECODE_EXE, KORVEL_DECODE_EXE, "-j", "1", "-o", path("out").c_str(),
                    path("in").c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The quick script is done and the slow one under way.
        while ((!fs::exists(root_ / "out/a.txt") || temporariesBelow(root_ / "out").empty()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(temporariesBelow(root_ / "out").empty()) << "the slow script never started";
        ::kill(child, c.signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_TRUE(temporariesBelow(root_ / "out").empty());
        EXPECT_NE(readFile(err).find("1 scripts decoded"), std::string::npos) << readFile(err);
    }
}

TEST_F(DecodeFaults, ABrokenPipeOnStandardErrorEndsTheBatchWithoutTemporaries) {
    write("in/a.ibi", "cut");  // fails at once: an error line for the pipe
    write("in/b.ibi", slowScript());
    write("in/c.ibi", "cut");
    const ProcessResult result = run(
        "\"$KD\" -j 1 -o out in 2>&1 >/dev/null | head -c 10 >/dev/null; "
        "echo \"${PIPESTATUS[0]}\"");
    EXPECT_EQ(result.out, "1\n");
    EXPECT_TRUE(temporariesBelow(root_ / "out").empty());
}

TEST_F(DecodeFaults, StandardOutputThatIsTheScriptItselfIsRefused) {
    write("a.ibi", goodScript());
    const ProcessResult result = run("\"$KD\" a.ibi >> a.ibi");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("a.ibi: input file is output file"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(path("a.ibi")), goodScript());
}

TEST_F(DecodeFaults, NamesUpToTheLongestTheFolderTakesAreDecoded) {
    const std::string name = std::string(251, 'n');
    write("in/" + name + ".ibi", goodScript());
    const ProcessResult result = run("\"$KD\" -o out in");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(namesIn(path("out")), std::vector<std::string>{name + ".txt"});
}

TEST_F(DecodeFaults, MessagesNameWhatFailed) {
    write("good.ibi", goodScript());
    write("in/sub/deeper/x.ibi", goodScript());
    fs::create_directories(root_ / "out/sub");
    ::chmod(path("out/sub").c_str(), 0555);
    struct Case {
        const char* name;
        const char* command;
        bool asNobody;
        const char* message;
    };
    const Case cases[] = {
        {"closed standard output", "\"$KD\" good.ibi >&-", false,
         "korvel-decode: standard output: I/O error 9\n"},
        {"folder that cannot be made", "\"$KD\" -o out in", true,
         "korvel-decode: out/sub/deeper: File access denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = run(c.command, c.asNobody);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(DecodeFaults, AnEndlessConstantsFileEndsWithAClearErrorBeforeAnythingIsDecoded) {
    write("a.ibi", goodScript());
    const ProcessResult result = run("\"$KD\" --constants /dev/zero a.ibi");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "korvel-decode: /dev/zero: Constants file too large\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(DecodeFaults, ControlBytesInNamesAreEscapedOnATerminal) {
    // The name would clear the screen and retitle the window if printed as it is.
    write("in/bad\x1b[2J\x1b]2;x\a.ibi", "cut");
    const ProcessResult result = run("script -qec '\"$KD\" -o out in' /dev/null");
    EXPECT_EQ(result.out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(result.out.find("\x1b]2"), std::string::npos);
    EXPECT_NE(result.out.find("bad\\x1b[2J\\x1b]2;x\\x07.ibi: Read beyond end of file"),
              std::string::npos) << result.out;
}

}  // namespace
}  // namespace korvel::testing
