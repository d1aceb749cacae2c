// The guarantees of the one way files are written, one by one.

#include "base/atomic_replace.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/errors.h"
#include "base/temporary_files.h"
#include "tests/support/file_faults.h"
#include "tests/support/temp_dir.h"

namespace korvel {
namespace {

using testing::fileExists;
using testing::inChild;
using testing::modeOf;
using testing::namesIn;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The tests drive AtomicReplace through its whole path of open, write and commit, then judge it by
// what is left on disk: the target's bytes, its mode and the names in its folder, where a
// forgotten temporary would show. replaceWith is that path in one call, and errorOf turns a thrown
// Error into its text, so a refusal can be compared with the expected message. Each test works in
// a TempDir of its own. Tests that change the state of the whole process, by a mount or by
// removing all temporaries, do so in a child process.
void replaceWith(const std::string& target, const std::string& text,
                 const AtomicReplace::Options& options = {}) {
    AtomicReplace file(target, options);
    file.write(text);
    file.commit();
}

// Only Error is caught, so an exception of another kind escapes and fails the test. An action that
// wrongly succeeds yields "no error", which then shows up in the failed comparison.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

TEST(AtomicReplace, CreatesAndReplacesWholeKeepingModeAndLeavingNoTemporary) {
    TempDir dir;
    const std::string target = dir.file("a.txt");
    replaceWith(target, "first");
    EXPECT_EQ(readFile(target), "first");

    ::chmod(target.c_str(), 0640);
    // The mode was changed after the first write, so a replacement that simply took the mode of a
    // new file would be noticed below.
    replaceWith(target, "second, longer");
    EXPECT_EQ(readFile(target), "second, longer");
    EXPECT_EQ(modeOf(target) & 07777, 0640u);

    // Empty content still has to replace the old text, not leave it standing. The listing after it
    // covers all three replacements.
    replaceWith(target, "");
    EXPECT_EQ(readFile(target), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicReplace, WithoutCommitTheOldContentStaysAndTheTemporaryGoes) {
    TempDir dir;
    const std::string target = dir.write("a.txt", "old");
    {
        // The inner scope ends the object's life without a commit, so its destructor has run
        // before the checks.
        AtomicReplace file(target);
        file.write("new and unfinished");
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicReplace, WritesThroughLinksToFilesAndFolders) {
    TempDir dir;
    ::mkdir(dir.file("real").c_str(), 0755);
    const std::string file = dir.write("real/x.txt", "old");
    ::symlink("real", dir.file("folder-link").c_str());
    ::symlink("folder-link/x.txt", dir.file("file-link").c_str());
    ::symlink("real/new.txt", dir.file("dangling").c_str());

    // The path goes through two links: file-link names folder-link/x.txt, and folder-link names
    // real. The bytes must arrive in real/x.txt while file-link stays a link; a rename onto the
    // given name would turn it into a regular file.
    replaceWith(dir.file("file-link"), "through");
    EXPECT_EQ(readFile(file), "through");
    EXPECT_TRUE(S_ISLNK(modeOf(dir.file("file-link"))));

    // This link's target does not exist yet, so the write has to create real/new.txt and not a
    // file in place of the link.
    replaceWith(dir.file("dangling"), "made");
    EXPECT_EQ(readFile(dir.file("real/new.txt")), "made");
    EXPECT_TRUE(S_ISLNK(modeOf(dir.file("dangling"))));

    ::symlink("loop", dir.file("loop").c_str());
    // The link names itself, so following it never reaches a file; Linux reports this as ELOOP,
    // error number 40.
    EXPECT_EQ(errorOf([&] { replaceWith(dir.file("loop"), "x"); }), "I/O error 40");
}

TEST(AtomicReplace, RefusesWhatIsNoRegularFileAndLeavesItAlone) {
    TempDir dir;
    ::mkfifo(dir.file("fifo").c_str(), 0644);
    ::mkdir(dir.file("folder").c_str(), 0755);
    // A device of our own, like /dev/null (a fifo where devices cannot be made).
    const bool device = ::mknod(dir.file("device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (!device) ::mkfifo(dir.file("device").c_str(), 0666);
    ::symlink("device", dir.file("device-link").c_str());
    // Binding the socket creates its file in the folder. Closing it later does not remove that
    // file, so the final listing still expects it.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    // Copying at most one byte less than the array holds keeps the last zero of the cleared
    // address as the terminator.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);

    for (const char* name : {"fifo", "folder", "device-link", "socket"}) {
        SCOPED_TRACE(name);
        // A FIFO nobody reads would block a plain open for writing forever.
        EXPECT_EQ(errorOf([&] { replaceWith(dir.file(name), "x"); }), kNotRegularFile);
    }
    ::close(sock);
    EXPECT_TRUE(S_ISFIFO(modeOf(dir.file("fifo"))));
    EXPECT_TRUE(device ? S_ISCHR(modeOf(dir.file("device"))) : S_ISFIFO(modeOf(dir.file("device"))));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"device", "device-link", "fifo", "folder", "socket"}));
}

TEST(AtomicReplace, AnyNameTheFolderTakesCanBeWritten) {
    TempDir dir;
    // 251 letters and the four of ".txt" make 255 bytes, the longest name common Linux file
    // systems take. A temporary named by adding to the target's name would not fit.
    const std::string longest = dir.file(std::string(251, 'n') + ".txt");
    replaceWith(longest, "long");
    EXPECT_EQ(readFile(longest), "long");
    replaceWith(longest, "again");
    EXPECT_EQ(readFile(longest), "again");
}

TEST(AtomicReplace, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string target = dir.write("a.txt", "old");
    // The limit lives only inside the action, so it is gone before the checks. 10000 bytes cannot
    // fit under 4096, so the replacement fails partway.
    const std::string error = errorOf([&] {
        testing::FileSizeLimit limit(4096);
        replaceWith(target, std::string(10000, 'x'));
    });
    EXPECT_EQ(error, kDiskFull);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicReplace, ConfinedToAFolderRefusesLinksThatLeadOut) {
    TempDir outside;
    TempDir dir;
    const std::string elsewhere = outside.write("victim.txt", "keep");
    ::symlink(elsewhere.c_str(), dir.file("out.txt").c_str());
    ::symlink(outside.path().c_str(), dir.file("sub").c_str());
    char real[PATH_MAX];
    // The folder is given by its real path, with links resolved, so a temporary folder that is
    // itself reached through a link still counts as inside.
    const AtomicReplace::Options confined{::realpath(dir.path().c_str(), real)};

    // The first path leaves the folder by its last part, the second by a folder on the way to a
    // file that does not exist yet. Both must be refused before anything appears outside.
    EXPECT_EQ(errorOf([&] { replaceWith(dir.file("out.txt"), "x", confined); }),
              kOutsideOutputFolder);
    EXPECT_EQ(errorOf([&] { replaceWith(dir.file("sub/new.txt"), "x", confined); }),
              kOutsideOutputFolder);
    EXPECT_EQ(readFile(elsewhere), "keep");
    EXPECT_EQ(namesIn(outside.path()), std::vector<std::string>{"victim.txt"});
    // The same options must still let an ordinary file through; otherwise refusing everything
    // would pass.
    replaceWith(dir.file("inside.txt"), "fine", confined);
    EXPECT_EQ(readFile(dir.file("inside.txt")), "fine");
}

TEST(AtomicReplace, AWriteProtectedFileIsRefusedAndAReadOnlyFolderIsWrittenInPlace) {
    TempDir dir;
    ::mkdir(dir.file("ro").c_str(), 0755);
    // Both files have to be made before their folder loses its write permission. After that no
    // name can be added to or renamed in it, so only writing into the existing file can work.
    const std::string writable = dir.write("ro/writable.txt", "old text");
    const std::string protectedFile = dir.write("ro/protected.txt", "keep");
    ::chmod(writable.c_str(), 0604);
    ::chmod(protectedFile.c_str(), 0444);
    ::chmod(dir.file("ro").c_str(), 0555);
    // mkdtemp fills in the X's in place, so this must be a writable array. With TMPDIR pointing at
    // this empty folder, a backup left behind can be found by listing it.
    char backups[] = "/tmp/korvel-backups-XXXXXX";
    ASSERT_NE(::mkdtemp(backups), nullptr);
    ::setenv("TMPDIR", backups, 1);
    {
        // Root passes over permission bits, so the refusals mean something only while this object
        // makes them count. Its scope ends before the checks and the clean-up.
        testing::ObeyFilePermissions obey;
        ASSERT_TRUE(obey.obeyed());
        EXPECT_EQ(errorOf([&] { replaceWith(protectedFile, "x"); }), kFileAccessDenied);
        // A new file in this folder has no existing file to write into, so writing in place is no
        // way out.
        EXPECT_EQ(errorOf([&] { replaceWith(dir.file("ro/new.txt"), "x"); }), kFileAccessDenied);
        replaceWith(writable, "new text, longer than the old");
    }
    ::unsetenv("TMPDIR");
    EXPECT_EQ(readFile(writable), "new text, longer than the old");
    EXPECT_EQ(modeOf(writable) & 07777, 0604u);
    EXPECT_EQ(readFile(protectedFile), "keep");
    EXPECT_EQ(namesIn(dir.file("ro")), (std::vector<std::string>{"protected.txt", "writable.txt"}));
    EXPECT_TRUE(namesIn(backups).empty()) << "the backup of the old content is removed";
    ::rmdir(backups);
    ::chmod(dir.file("ro").c_str(), 0755);
}

TEST(AtomicReplace, InPlaceAFailedWritePutsTheOldContentBack) {
    TempDir dir;
    ::mkdir(dir.file("ro").c_str(), 0755);
    const std::string writable = dir.write("ro/writable.txt", "old text");
    ::chmod(dir.file("ro").c_str(), 0555);
    std::string error;
    std::string backup;
    {
        testing::ObeyFilePermissions obey;
        ASSERT_TRUE(obey.obeyed());
        testing::FileSizeLimit limit(4096);
        // Declared after the limit, the object is destroyed before it, so everything it does
        // happens under the limit. The old text, 8 bytes, fits under the 4096.
        AtomicReplace file(writable);
        error = errorOf([&] {
            file.write(std::string(10000, 'x'));
            file.commit();
        });
        // The path is asked for while the object still lives, so it tells the state right after
        // the failure and not after the destructor.
        backup = file.backupPath();
    }
    ::chmod(dir.file("ro").c_str(), 0755);
    EXPECT_EQ(error, kDiskFull);
    EXPECT_EQ(readFile(writable), "old text");
    EXPECT_EQ(backup, "") << "a restored file needs no backup";
}

TEST(AtomicReplace, ABindMountedFileIsWrittenInPlace) {
    // A file mounted over another cannot be replaced by a rename (the system says it is busy),
    // but it can be written. Mount namespaces need privileges; the child makes its own.
    TempDir dir;
    const std::string source = dir.write("source.txt", "old");
    const std::string mounted = dir.write("mounted.txt", "hidden");
    // The child's exit code carries the result: 77 when mounting is not possible here, 1 when the
    // replacement throws, 0 when it succeeds. The mount vanishes with the child's namespace.
    const int status = inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        // Without making the mounts private, the bind mount below could spread to the parent's
        // namespace and outlive the child.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        if (::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
        try {
            replaceWith(mounted, "new through the mount");
        } catch (const Error&) {
            return 1;
        }
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(status, 0);
    // The parent does not see the mount, so it finds the new text in the source and the covered
    // file untouched beneath. A temporary left by the child would show in the listing.
    EXPECT_EQ(readFile(source), "new through the mount");
    EXPECT_EQ(readFile(mounted), "hidden");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"mounted.txt", "source.txt"}));
}

TEST(AtomicReplace, RemovingAllTemporariesTakesTheOpenOnesAndRefusesNewOnes) {
    TempDir dir;
    const std::string target = dir.write("a.txt", "old");
    // Once all temporaries are removed, the process refuses new replacements, which would break
    // every later test run in it; hence the child. Exit code 1 means the open temporary was still
    // there, 2 a wrong message, 3 that the new replacement was accepted.
    const int status = inChild([&] {
        AtomicReplace open(target);
        open.write("half");
        removeAllTemporaries();
        if (namesIn(dir.path()) != std::vector<std::string>{"a.txt"}) return 1;
        try {
            AtomicReplace refused(dir.file("b.txt"));
        } catch (const Error& error) {
            return error.what() == kInterrupted ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace korvel
