// Faults a user meets: scripts that are folders, pipes, unreadable, missing, empty or cut short,
// and constants tables of hostile size or kind. Each case checks the message the user sees and
// what is left behind (the lines in the editor, the entries of the table).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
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
#include <vector>

#include "constants/constants_table.h"
#include "base/errors.h"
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

TEST(ConstantsFaults, AMillionLinesEndingInLfAloneAreOneLine) {
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) text += std::to_string(i) + ",N" + std::to_string(i) + "\n";
    TempDir dir;
    ConstantsTable table;
    ASSERT_EQ(loadError(table, dir.write("constants.ini", text)), "");
    ASSERT_NE(table.head(), nullptr);
    EXPECT_EQ(table.head()->Next, nullptr);
    EXPECT_EQ(table.head()->Value, 0.0f);
    EXPECT_TRUE(table.head()->Name == text.substr(2)) << "the name is all after the first comma";
}

TEST(ConstantsFaults, ALineOf100MegabytesIsOneEntryAndTheNextLineStillLoads) {
    const std::string name(100 << 20, 'n');
    TempDir dir;
    ConstantsTable table;
    ASSERT_EQ(loadError(table, dir.write("constants.ini", "1," + name + "\r\n2,TWO\r\n")), "");
    EXPECT_EQ(nameOf(table, 2.0f), "TWO");
    const std::string loaded = nameOf(table, 1.0f);
    EXPECT_EQ(loaded.size(), name.size());
    EXPECT_TRUE(loaded == name);
}

}  // namespace
}  // namespace korvel
