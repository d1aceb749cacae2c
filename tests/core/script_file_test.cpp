// The byte reader under every member reader: read byte, at end, skip, close, and the messages of
// a file that cannot be opened or read.

#include "decoder/script_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::TempDir;

// A pattern long enough to span several of the reader's internal chunks, with no period that
// a chunk size could hide.
std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

// What opening path gives: "opened", or the message of the error.
std::string openResult(const std::string& path) {
    try {
        ScriptFile file(path);
        return "opened";
    } catch (const Error& error) {
        return error.what();
    }
}

// Expects the call to throw korvel::Error with exactly this message.
template <typename Call>
void expectError(Call call, std::string_view message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// The byte semantics must not depend on where the bytes come from, so every case runs on an
// in-memory script and on a file on disk.
enum class Source { kMemory, kFile };

class ScriptFileBytes : public ::testing::TestWithParam<Source> {
  protected:
    ScriptFile open(const std::string& bytes) {
        bytes_ = bytes;
        if (GetParam() == Source::kMemory) return ScriptFile::fromMemory(bytes_);
        return ScriptFile(dir_.write("script.ibi", bytes_));
    }

  private:
    TempDir dir_;
    std::string bytes_;
};

TEST_P(ScriptFileBytes, ReadsEveryByteInOrderThenFailsWithoutMoving) {
    const std::string bytes = patternBytes(200'003);
    ScriptFile file = open(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_FALSE(file.atEnd()) << "at " << i;
        ASSERT_EQ(file.readByte(), static_cast<std::uint8_t>(bytes[i])) << "at " << i;
    }
    EXPECT_TRUE(file.atEnd());
    // A failed read leaves the position at the end, so it fails the same way again.
    expectError([&] { file.readByte(); }, kReadBeyondEnd);
    expectError([&] { file.readByte(); }, kReadBeyondEnd);
    EXPECT_TRUE(file.atEnd());
}

TEST_P(ScriptFileBytes, EmptyFileIsAtItsEndAtOnce) {
    ScriptFile file = open("");
    EXPECT_TRUE(file.atEnd());
    file.skip(0);
    expectError([&] { file.readByte(); }, kReadBeyondEnd);
    expectError([&] { file.skip(1); }, kReadBeyondEnd);
}

TEST_P(ScriptFileBytes, SkipConsumesExactlyTheBytesAskedFor) {
    const std::string bytes = patternBytes(150'000);
    ScriptFile file = open(bytes);
    std::size_t position = 0;
    // Steps that end inside the first chunk, on either side of chunk borders, and far beyond one.
    for (const std::size_t step : {0, 1, 65'533, 1, 0, 70'000, 14'455}) {
        file.skip(step);
        position += step;
        ASSERT_EQ(file.readByte(), static_cast<std::uint8_t>(bytes[position])) << "at " << position;
        ++position;
    }
    ASSERT_EQ(bytes.size() - position, 3u);
    // Skipping past the end fails, having read what there was.
    expectError([&] { file.skip(4); }, kReadBeyondEnd);
    EXPECT_TRUE(file.atEnd());
}

// Bulk copies (into a buffer, or appended to a text) give exactly the bytes that reads of one
// byte would, within a chunk and across chunk borders.
TEST_P(ScriptFileBytes, BulkCopiesGiveTheBytesInOrder) {
    const std::string bytes = patternBytes(150'000);
    ScriptFile file = open(bytes);
    std::string copied = "before";
    std::size_t position = 0;
    bool append = true;
    for (const std::size_t step : {0, 1, 65'530, 10, 0, 70'000, 14'000, 449}) {
        if (append) {
            file.appendTo(copied, step);
        } else {
            std::string chunk(step, '\0');
            file.read(reinterpret_cast<std::uint8_t*>(chunk.data()), step);
            copied += chunk;
        }
        append = !append;
        position += step;
    }
    ASSERT_EQ(copied, "before" + bytes.substr(0, position));
    ASSERT_EQ(bytes.size() - position, 10u);
    // Past the end it fails, whatever it appended of what there was.
    std::string tail;
    expectError([&] { file.appendTo(tail, 11); }, kReadBeyondEnd);
    EXPECT_TRUE(file.atEnd());
}

// take hands out bytes only when all of them are at hand: elsewhere (across a chunk border for
// a file, past the end for both) it consumes nothing, so the byte-wise reads that follow fail
// exactly where they would have.
TEST_P(ScriptFileBytes, TakeConsumesAllOrNothing) {
    const std::string bytes = patternBytes(70'000);
    ScriptFile file = open(bytes);
    // A file's first chunk comes with the first read.
    EXPECT_EQ(file.readByte(), static_cast<std::uint8_t>(bytes[0]));
    const std::uint8_t* first = file.take(11);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), 11), bytes.substr(1, 11));
    std::size_t position = 12;
    // Up to 5 bytes before the first chunk's end (a file's chunk is 64 KiB): 11 are not all there.
    file.skip(65'536 - 5 - position);
    position = 65'536 - 5;
    const std::uint8_t* across = file.take(11);
    if (across == nullptr) {
        EXPECT_EQ(GetParam(), Source::kFile);
    } else {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(across), 11),
                  bytes.substr(position, 11));
        position += 11;
    }
    EXPECT_EQ(file.readByte(), static_cast<std::uint8_t>(bytes[position]));
    file.skip(bytes.size() - position - 1 - 3);
    EXPECT_EQ(file.take(4), nullptr);
    EXPECT_EQ(file.readByte(), static_cast<std::uint8_t>(bytes[bytes.size() - 3]));
}

TEST_P(ScriptFileBytes, NothingCanBeReadAfterClose) {
    ScriptFile file = open("abc");
    EXPECT_EQ(file.readByte(), 'a');
    file.close();
    EXPECT_TRUE(file.atEnd());
    expectError([&] { file.readByte(); }, kReadBeyondEnd);
}

INSTANTIATE_TEST_SUITE_P(Sources, ScriptFileBytes,
                         ::testing::Values(Source::kMemory, Source::kFile),
                         [](const ::testing::TestParamInfo<Source>& info) {
                             return info.param == Source::kMemory ? "Memory" : "File";
                         });

TEST(ScriptFileOpen, NamesTheCauseOfAFailedOpen) {
    TempDir dir;
    const std::string plain = dir.write("plain.ibi", "12345678");
    const std::string loop = dir.file("loop.ibi");
    std::filesystem::create_symlink(loop, loop);
    const struct {
        std::string path;
        std::string result;
    } cases[] = {
        {plain, "opened"},
        {dir.file("missing.ibi"), "File not found"},
        {dir.file("missing/script.ibi"), "Invalid filename"},
        {plain + "/script.ibi", "Invalid filename"},  // a file where a folder should be
        {dir.file(std::string(300, 'n') + ".ibi"), "Invalid filename"},
        {dir.path(), "File access denied"},
        {loop, "I/O error " + std::to_string(ELOOP)},
    };
    for (const auto& c : cases) EXPECT_EQ(openResult(c.path), c.result) << c.path;
}

// Runs the rest of a death-test child as an ordinary user, so that file permissions apply even
// when the tests run as root.
void becomeOrdinaryUser() {
    if (::geteuid() != 0) return;
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::_Exit(3);
}

TEST(ScriptFileOpenDeathTest, ReadOnlyScriptOpensAndUnreadableOneIsRefused) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string readOnly = dir.write("read-only.ibi", "12345678");
    const std::string unreadable = dir.write("unreadable.ibi", "12345678");
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(unreadable.c_str(), 0000);
    EXPECT_EXIT(
        {
            becomeOrdinaryUser();
            std::fprintf(stderr, "[%s] [%s]", openResult(readOnly).c_str(),
                         openResult(unreadable).c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[opened\\] \\[File access denied\\]");
}

// Opens path with every descriptor taken and prints the error. The soft limit alone is
// lowered, so that it can be raised again before the error is looked at: the sanitizers need
// descriptors of their own to inspect it.
void openWithNoFreeDescriptor(const std::string& path) {
    rlimit usual{};
    ::getrlimit(RLIMIT_NOFILE, &usual);
    rlimit none = usual;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_NOFILE, &none);
    try {
        ScriptFile file(path);
    } catch (const Error& error) {
        ::setrlimit(RLIMIT_NOFILE, &usual);
        std::fputs(error.what(), stderr);
    }
}

TEST(ScriptFileOpenDeathTest, NoFreeDescriptorIsTooManyOpenFiles) {
    TempDir dir;
    const std::string path = dir.write("script.ibi", "12345678");
    EXPECT_EXIT(
        {
            openWithNoFreeDescriptor(path);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "Too many open files");
}

TEST(ScriptFileRead, FailedReadCarriesTheSystemErrorNumber) {
    TempDir dir;
    const std::string path = dir.write("script.ibi", "12345678");
    const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    ScriptFile file = ScriptFile::fromDescriptor(writeOnly);
    expectError([&] { file.readByte(); }, "I/O error " + std::to_string(EBADF));
    ::close(writeOnly);
}

TEST(FileErrorMessage, MapsTheRemainingCausesToTheirMessages) {
    const struct {
        int errnoValue;
        std::string message;
    } cases[] = {
        {EACCES, "File access denied"},  {EPERM, "File access denied"},
        {EROFS, "File access denied"},   {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"}, {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},           {EIO, "I/O error 5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileErrorMessage(c.errnoValue, "script.ibi"), c.message) << c.errnoValue;
    }
}

}  // namespace
}  // namespace korvel
