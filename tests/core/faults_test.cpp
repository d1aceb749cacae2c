// Faults a user meets: scripts that are folders, pipes, unreadable, missing, empty or cut short,
// and constants tables of hostile size or kind. Each case checks the message the user sees and
// what is left behind (the lines in the editor, the entries of the table).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "constants/constants_limits.h"
#include "constants/constants_table.h"
#include "decoder/decompile.h"
#include "decoder/output_lines.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::Decoded;
using testing::headerLines;
using testing::ScriptBuilder;
using testing::TempDir;

// Decodes the script at path into lines that still hold a line of the last document, which the
// decode must drop: what it leaves is the editor's text, its line count and the message shown.
Decoded decodeFile(const std::string& path) {
    StringSink sink;
    OutputLines lines(sink);
    lines.add("left over from the last document");
    return testing::decodeFile(path, sink, lines);
}

// Runs call on a thread of its own and gives it 30 seconds. When it takes longer, fails the
// test and calls release, which must make call return (so the test can end), and waits again.
template <typename Result>
Result withinBound(const std::function<Result()>& call, const std::function<void()>& release,
                   const char* what) {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << what << " hangs";
        while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            release();
    }
    return result.get();
}

// A FIFO blocked in open or read waits for a writer: one that opens and closes at once lets it
// go on to the end of the file.
void openAndCloseWriter(const std::string& fifo) {
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
}

// A path whose file exists and may not be read. Without root rights, a file of mode 000. Root
// may read such a file, so then a file the kernel refuses to anyone: a write-only setting.
std::string unreadablePath(const TempDir& dir) {
    if (::geteuid() != 0) {
        const std::string path = dir.write("unreadable", "\0\0\0\0\0\0\0\0");
        ::chmod(path.c_str(), 0000);
        std::printf("[   INFO   ] not root: the unreadable file is %s, of mode 000\n",
                    path.c_str());
        return path;
    }
    const std::string path = "/proc/sys/vm/drop_caches";
    std::printf("[   INFO   ] running as root: the unreadable file is %s, which is write-only\n",
                path.c_str());
    return path;
}

// ---- Scripts that cannot be decoded at all ----

TEST(ScriptFaults, ScriptThatCannotBeOpenedLeavesTheEditorEmpty) {
    TempDir dir;
    const std::string script = dir.write("script.ibi", ScriptBuilder().bytes());
    const std::string unreadable = unreadablePath(dir);
    const struct {
        std::string path;
        std::string_view message;
    } cases[] = {
        {dir.path(), kFileAccessDenied},  // a folder
        {unreadable, kFileAccessDenied},
        {dir.file("missing.ibi"), kFileNotFound},
        {dir.file("missing/script.ibi"), kInvalidFilename},  // through a missing folder
        {script + "/script.ibi", kInvalidFilename},          // through a file
    };
    for (const auto& c : cases) {
        const Decoded decoded = decodeFile(c.path);
        EXPECT_EQ(decoded.error, c.message) << c.path;
        EXPECT_EQ(decoded.lines, 0u) << c.path;
        EXPECT_EQ(decoded.text, "") << c.path;
    }
}

TEST(ScriptFaults, FifoWithNoWriterReadsAsAnEmptyFile) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.ibi");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Decoded decoded =
        withinBound<Decoded>([&] { return decodeFile(fifo); }, [&] { openAndCloseWriter(fifo); },
                             "decoding a FIFO with no writer");
    EXPECT_EQ(decoded.error, kReadBeyondEnd);
    EXPECT_EQ(decoded.text, headerLines(fifo));
}

TEST(ScriptFaults, EmptyFileKeepsTheHeaderLinesAndFails) {
    TempDir dir;
    const std::string path = dir.write("empty.ibi", "");
    const Decoded decoded = decodeFile(path);
    EXPECT_EQ(decoded.error, kReadBeyondEnd);
    EXPECT_EQ(decoded.lines, 3u);
    EXPECT_EQ(decoded.text, headerLines(path));
}

// ---- Scripts cut short ----

// A small script with blocks of every kind that cannot end early (camera and move end quietly
// at a member boundary, by design), and the offsets at which its blocks end.
struct Script {
    std::string bytes;
    std::vector<std::size_t> blockEnds;
};

Script smallScript() {
    using namespace korvel::testing;
    ScriptBuilder builder;
    Script script;
    const auto end = [&] { script.blockEnds.push_back(builder.bytes().size()); };
    end();  // the file header
    builder.block(41, 1).string("main");
    end();
    builder.block(23, 1).floatMember(2.5f);
    end();
    builder.block(20, 2).string("step.wav").identifier("channel");
    end();
    builder.block(38, 3).floatMember(1).op(kEqual).get(1, "health");
    end();
    builder.block(29, 1).tag("guard", 3);
    end();
    builder.block(25);
    end();
    builder.block(39);
    end();
    builder.block(19, 2).string("door").floatMember(2);
    end();
    builder.block(30, 4).vector(0, 90, 0);
    end();
    builder.block(25);
    end();
    builder.block(43, 2).floatMember(3).random(0.5f, 2.5f);
    end();
    builder.block(31);
    end();
    builder.block(27, 1).identifier("forever");
    end();
    builder.block(25);
    end();
    builder.block(25);
    end();
    script.bytes = builder.bytes();
    return script;
}

TEST(ScriptFaults, ScriptCutAtEveryByteKeepsTheLinesOfItsCompleteBlocks) {
    TempDir dir;
    const Script script = smallScript();
    const std::string path = dir.file("cut.ibi");
    const auto decodePrefix = [&](std::size_t size) {
        dir.write("cut.ibi", script.bytes.substr(0, size));
        return decodeFile(path);
    };

    const Decoded whole = decodePrefix(script.bytes.size());
    ASSERT_EQ(whole.error, "");
    // The script cut where a block ends decodes cleanly to the start of the whole text.
    std::map<std::size_t, std::string> textAtEnd;
    for (std::size_t end : script.blockEnds) {
        const Decoded decoded = decodePrefix(end);
        EXPECT_EQ(decoded.error, "") << "cut at " << end;
        EXPECT_EQ(whole.text.compare(0, decoded.text.size(), decoded.text), 0) << "cut at " << end;
        textAtEnd[end] = decoded.text;
    }
    // Cut anywhere else, it keeps the lines of the complete blocks before the cut and fails.
    for (std::size_t cut = 0; cut < script.bytes.size(); ++cut) {
        if (textAtEnd.count(cut) != 0) continue;
        const auto last = textAtEnd.upper_bound(cut);
        const std::string expected =
            last == textAtEnd.begin() ? headerLines(path) : std::prev(last)->second;
        const Decoded decoded = decodePrefix(cut);
        EXPECT_EQ(decoded.error, kReadBeyondEnd) << "cut at " << cut;
        EXPECT_EQ(decoded.text, expected) << "cut at " << cut;
    }
}

// ---- Constants tables ----

std::string loadError(ConstantsTable& table, const std::string& path) {
    try {
        table.LoadConstantsFrom(path);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

std::string nameOf(const ConstantsTable& table, float value) {
    std::string name;
    table.ConstantName(value, name);
    return name;
}

std::size_t entryCount(const ConstantsTable& table) {
    std::size_t count = 0;
    for (const ConstListDescr* entry = table.head(); entry != nullptr; entry = entry->Next) ++count;
    return count;
}

TEST(ConstantsFaults, UnreadableTableNamesTheCauseAndLoadsNothing) {
    TempDir dir;
    ConstantsTable table;
    EXPECT_EQ(loadError(table, unreadablePath(dir)), kFileAccessDenied);
    EXPECT_TRUE(table.empty());
}

TEST(ConstantsFaults, FifoWithNoWriterLoadsAsAnEmptyTable) {
    TempDir dir;
    const std::string fifo = dir.file("constants.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ConstantsTable table;
    const std::string error = withinBound<std::string>([&] { return loadError(table, fifo); },
                                                       [&] { openAndCloseWriter(fifo); },
                                                       "loading a FIFO with no writer");
    EXPECT_EQ(error, "");
    EXPECT_TRUE(table.empty());
}

TEST(ConstantsFaults, AMillionLinesGiveAMillionEntriesInFileOrder) {
    constexpr int kLines = 1'000'000;
    std::string text;
    for (int i = 0; i < kLines; ++i) text += std::to_string(i) + ",N" + std::to_string(i) + "\r\n";
    TempDir dir;
    ConstantsTable table;
    ASSERT_EQ(loadError(table, dir.write("constants.ini", text)), "");

    const ConstListDescr* last = table.head();
    while (last != nullptr && last->Next != nullptr) last = last->Next;
    int line = 0;
    for (const ConstListDescr* entry = last; entry != nullptr; entry = entry->Prev, ++line) {
        // Built by appending: for "N" + ... here GCC 12 warns of an overlapping copy that
        // cannot happen (-Wrestrict).
        if (entry->Value != static_cast<float>(line) ||
            entry->Name != std::string("N").append(std::to_string(line))) {
            ADD_FAILURE() << "entry " << line << " is " << entry->Value << "," << entry->Name;
            break;
        }
    }
    EXPECT_EQ(line, kLines);
    EXPECT_EQ(nameOf(table, 0.0f), "N0");
    EXPECT_EQ(nameOf(table, 999'999.0f), "N999999");
    EXPECT_EQ(nameOf(table, 1'000'000.0f), "1000000");
}

TEST(ConstantsFaults, AMillionLinesEndingInLfAloneAreOneLineTooLongToBeAConstant) {
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) text += std::to_string(i) + ",N" + std::to_string(i) + "\n";
    TempDir dir;
    ConstantsTable table;
    ASSERT_EQ(loadError(table, dir.write("constants.ini", text + "\r\n7,SEVEN\r\n")), "");
    EXPECT_EQ(entryCount(table), 1u);
    EXPECT_TRUE(nameOf(table, 0.0f) == "0") << "the line of a million was loaded";
    EXPECT_EQ(nameOf(table, 7.0f), "SEVEN");
}

TEST(ConstantsFaults, AFileOf100MegabytesIsTooLargeAndKeepsTheEntriesBefore) {
    const std::string name(100 << 20, 'n');
    TempDir dir;
    ConstantsTable table;
    EXPECT_EQ(loadError(table, dir.write("constants.ini", "1,ONE\r\n2," + name + "\r\n3,C\r\n")),
              kConstantsFileTooLarge);
    EXPECT_EQ(entryCount(table), 1u);
    EXPECT_EQ(nameOf(table, 1.0f), "ONE");
    EXPECT_EQ(nameOf(table, 3.0f), "3");
}

// A file of size bytes that starts with a line of 1,FIRST, ends with end, and holds remarks
// without a comma in between.
std::string fileOfSize(std::size_t size, const std::string& end) {
    std::string text = "1,FIRST\r\n";
    const std::string remark = std::string(1022, 'r') + "\r\n";
    while (text.size() + remark.size() + end.size() <= size) text += remark;
    text.append(size - text.size() - end.size(), 'r');
    return text + end;
}

TEST(ConstantsFaults, FileOverTheByteLimitIsTooLargeAndKeepsTheLinesEndedWithinIt) {
    constexpr std::size_t kLimit = kMaxConstantsFileBytes;
    const struct {
        const char* what;
        std::string text;
        std::string error;
        std::string last;  // the name of 7, when that line loads
    } cases[] = {
        {"exactly the limit", fileOfSize(kLimit, "\r\n7,LAST"), "", "LAST"},
        {"one byte over: the cut last line is not loaded", fileOfSize(kLimit + 1, "\r\n7,LAST"),
         std::string(kConstantsFileTooLarge), "7"},
        {"a line ended by the limit's last byte stays", fileOfSize(kLimit + 1, "\r\n7,LAST\r\n"),
         std::string(kConstantsFileTooLarge), "LAST"},
        {"a Ctrl-Z just after the limit ends the file",
         fileOfSize(kLimit, "\r\n7,LAST") + "\x1a" + std::string(1000, 'x'), "", "LAST"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ConstantsTable table;
        EXPECT_EQ(loadError(table, dir.write("constants.ini", c.text)), c.error) << c.what;
        EXPECT_EQ(nameOf(table, 1.0f), "FIRST") << c.what;
        EXPECT_EQ(nameOf(table, 7.0f), c.last) << c.what;
    }
}

TEST(ConstantsFaults, EntriesOverTheLimitAreTooLargeAndOnlyEntriesCount) {
    std::string full;
    for (std::size_t i = 0; i < kMaxConstants; ++i) full += "1,N\r\n";
    const struct {
        const char* what;
        std::string more;
        std::string error;
    } cases[] = {
        {"lines that are no entries after the last one", "no comma\r\nx,1\r\n1e5.0,BAD\r\n\r\n",
         ""},
        {"one entry more", "no comma\r\n2,OVER\r\n3,AFTER", std::string(kConstantsFileTooLarge)},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ConstantsTable table;
        EXPECT_EQ(loadError(table, dir.write("constants.ini", full + c.more)), c.error) << c.what;
        EXPECT_EQ(entryCount(table), kMaxConstants) << c.what;
        EXPECT_EQ(nameOf(table, 2.0f), "2") << c.what;
    }
}

// What a load in a child process came to.
struct ChildLoad {
    std::string error;  // the load's message; empty for none
    std::size_t entries = 0;
    std::string fault;  // empty when the child reported; else how it was stopped or ended
};

constexpr auto kChildTime = std::chrono::seconds(30);
constexpr long kChildMemoryMib = 512;

long residentMib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

// Loads path into a fresh table in a child process, after prepare has run there. The child is
// watched and killed when it takes more than 30 seconds or grows by more than 512 MiB (beyond
// the memory it shares with this process at the start), so a loader without bounds fails the
// test instead of taking the machine's memory.
ChildLoad loadInChild(const std::string& path, const std::function<void()>& prepare) {
    int report[2];
    if (::pipe(report) != 0) return {"", 0, "no pipe"};
    const long startMib = residentMib(::getpid());
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        prepare();
        ConstantsTable table;
        const std::string error = loadError(table, path);
        const std::string text = std::to_string(entryCount(table)) + " " + error;
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    ChildLoad load;
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kChildTime;
    for (;;) {
        pollfd ready{report[0], POLLIN, 0};
        if (::poll(&ready, 1, 20) > 0) {
            char buffer[256];
            const ssize_t got = ::read(report[0], buffer, sizeof buffer);
            if (got <= 0) break;  // the child has ended
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline) load.fault = "hangs";
        if (residentMib(child) - startMib > kChildMemoryMib) load.fault = "grows by over 512 MiB";
        if (!load.fault.empty()) break;
    }
    ::close(report[0]);
    if (!load.fault.empty()) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (load.fault.empty() && WIFSIGNALED(status))
        load.fault = "ended by signal " + std::to_string(WTERMSIG(status));
    const std::size_t space = text.find(' ');
    if (load.fault.empty() && space != std::string::npos) {
        load.entries = std::stoul(text.substr(0, space));
        load.error = text.substr(space + 1);
    }
    return load;
}

TEST(ConstantsFaults, EndlessZeroBytesStopAtTheByteLimitInBoundedMemory) {
    const ChildLoad load = loadInChild("/dev/zero", [] {});
    EXPECT_EQ(load.fault, "");
    EXPECT_EQ(load.error, kConstantsFileTooLarge);
    EXPECT_EQ(load.entries, 0u);
}

TEST(ConstantsFaults, FifoFedEndlesslyStopsAtTheEntryLimitInBoundedMemory) {
    TempDir dir;
    const std::string fifo = dir.file("constants.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ChildLoad load = loadInChild(fifo, [&fifo] {
        // Opened for reading and writing, the FIFO has a writer before the loader opens it,
        // which then never sees the end of the file.
        const int feed = ::open(fifo.c_str(), O_RDWR);
        std::thread([feed] {
            std::string lines;
            for (int i = 0; i < 1000; ++i) lines += "1,ONE\r\n";
            while (::write(feed, lines.data(), lines.size()) > 0) {
            }
        }).detach();
    });
    EXPECT_EQ(load.fault, "");
    EXPECT_EQ(load.error, kConstantsFileTooLarge);
    EXPECT_EQ(load.entries, kMaxConstants);
}

}  // namespace
}  // namespace korvel
