// Loading and saving text files: line breaks, capacity, and saves that never leave a file
// half written.

#include "shell/text_files.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include "base/errors.h"
#include "decoder/output_lines.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

// Runs step and returns the message of the korvel::Error it throws, or "no error".
template <class Step>
QString errorOf(Step step) {
    // Only korvel::Error becomes a message; an exception of another type passes through and does
    // not count as the expected failure.
    try {
        step();
    } catch (const korvel::Error& error) {
        return QString::fromStdString(error.what());
    }
    return "no error";
}

// Returns the text as the sink received it. An exception from the load passes through, so errorOf
// can wrap this call.
std::string loaded(const std::string& path, std::size_t capacity = kMemoCapacity) {
    korvel::StringSink sink;
    loadTextFile(path, capacity, sink);
    return sink.text();
}

// The mask drops the file type bits: a regular file's 0100640 becomes 0640. stat follows links, so
// the mode is that of the target.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The type and mode of path itself, not of what a link leads to.
mode_t lmodeOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode;
}

// The exit status of a child that could not set up what it was to test.
constexpr int kCannotMount = 77;

// While it lives, TMPDIR names folder, where a save in place keeps the old content.
class TemporaryFolderSetting {
  public:
    explicit TemporaryFolderSetting(const std::string& folder) {
        if (const char* old = ::getenv("TMPDIR")) previous_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;
    ~TemporaryFolderSetting() {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

  private:
    std::optional<std::string> previous_;
};

// The file whose every sync fails, by its real path; empty for none.
std::string failingSyncPath;

// While it lives, the disk cannot finish the writes to the file at path: every sync of it fails
// with an I/O error, through the fdatasync below.
class FailingSync {
  public:
    explicit FailingSync(const std::string& path) {
        char real[PATH_MAX];
        failingSyncPath = ::realpath(path.c_str(), real) != nullptr ? real : path;
    }
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
    ~FailingSync() { failingSyncPath.clear(); }
};

std::string pathOfDescriptor(int fd) {
    char path[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(self.c_str(), path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

// This program's own fdatasync, in front of the system's: the saves under test call it, and it
// fails for the file FailingSync names.
extern "C" int fdatasync(int fd) {
    using Sync = int (*)(int);
    static const Sync system = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (!failingSyncPath.empty() && pathOfDescriptor(fd) == failingSyncPath) {
        errno = EIO;
        return -1;
    }
    return system(fd);
}

class TextFilesTest : public QObject {
    Q_OBJECT

  private slots:
    void lineBreaksBecomeCrLf_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        // Only CR followed by LF forms a pair. Here the LF ends one line and the CR after it ends
        // another, so two breaks come out.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        // The first CR stands alone and the second pairs with the LF: three bytes in, two breaks
        // out.
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("no break at the end") << QByteArray("last") << QByteArray("last");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // Collects the 254 byte values other than CR and LF, including zero and those above 127,
        // to show that loading neither stops at a NUL nor converts an encoding.
        QByteArray bytes;
        for (int code = 0; code < 256; ++code) {
            if (code != '\r' && code != '\n') bytes.append(static_cast<char>(code));
        }
        QTest::newRow("every other byte kept") << bytes << bytes;
    }
    void lineBreaksBecomeCrLf() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        TempDir folder;
        writeFile(folder.file("a.txt"), file.toStdString());
        QCOMPARE(QByteArray::fromStdString(loaded(folder.file("a.txt"))), text);
    }

    // A CR LF pair split between two reads is still one line break, wherever reads end.
    void pairAcrossReads() {
        TempDir folder;
        // With at - 1 letters in front, the CR is the last byte of the first at bytes and the LF
        // the first byte after them. For 4096 the CR sits at offset 4095 and the LF at 4096, so a
        // reader using blocks of that size sees the pair split.
        for (const std::size_t at : {4096u, 65536u, 262144u, 1048576u}) {
            const std::string file = std::string(at - 1, 'a') + "\r\nb";
            writeFile(folder.file("big.txt"), file);
            QVERIFY2(loaded(folder.file("big.txt")) == file, qPrintable(QString::number(at)));
        }
    }

    void loadFailures() {
        TempDir folder;
        const std::string missing = folder.file("missing.txt");
        QCOMPARE(errorOf([&] { loaded(missing); }),
                 "Cannot open file " + QString::fromStdString(missing));
        // A folder opens but cannot be read as text.
        QCOMPARE(errorOf([&] { loaded(folder.path()); }),
                 "Cannot open file " + QString::fromStdString(folder.path()));
        writeFile(folder.file("a.txt"), "12345\n");
        // Capacity counts the converted text, not the file: these 6 bytes grow to 7 when LF
        // becomes CR LF, so 6 is too small and 7 fits exactly.
        QCOMPARE(errorOf([&] { loaded(folder.file("a.txt"), 6); }), "Text exceeds memo capacity");
        QCOMPARE(loaded(folder.file("a.txt"), 7), std::string("12345\r\n"));
    }

    // An endless source stops at the capacity instead of filling the memory.
    void endlessSourceStops() {
        // The sink is declared outside the failing call so that what it received before the error
        // can be measured.
        korvel::StringSink sink;
        QCOMPARE(errorOf([&] { loadTextFile("/dev/zero", 1 << 20, sink); }),
                 QString("Text exceeds memo capacity"));
        QVERIFY(sink.text().size() <= (1u << 20));
    }

    void saveWritesExactBytes() {
        TempDir folder;
        const std::string path = folder.file("out.txt");
        // The explicit length keeps the NUL from ending the string. The literal is split because
        // the e of "end" is a hex digit and would otherwise be read as part of \x9f.
        const std::string text(
            "a\r\n\0\xa0\x80\x9f"
            "end",
            10);
        saveTextFile(path, text);
        QCOMPARE(readFile(path), text);
        writeFile(path, "old contents");
        // Saving empty text over a longer file must leave zero bytes, with no tail of the old
        // contents.
        saveTextFile(path, "");
        QCOMPARE(readFile(path), std::string());
        QCOMPARE(namesIn(folder.path()), std::vector<std::string>{"out.txt"});
    }

    void saveKeepsPermissions() {
        TempDir folder;
        const std::string path = folder.file("shared.txt");
        // 0640 differs both from the 0600 that mkstemp gives and from the 0644 of a new file under
        // the common umask 022, so a replacement file passes only if it takes over the old mode.
        writeFile(path, "old");
        ::chmod(path.c_str(), 0640);
        saveTextFile(path, "new");
        QCOMPARE(readFile(path), std::string("new"));
        QCOMPARE(modeOf(path), mode_t{0640});
    }

    // The link stays a link; the file it points to gets the text, also when it is new.
    void saveThroughSymlink() {
        TempDir folder;
        writeFile(folder.file("real.txt"), "old");
        ::symlink("real.txt", folder.file("link.txt").c_str());
        // The link's target is relative and has to be resolved against the link's folder, not the
        // working directory.
        saveTextFile(folder.file("link.txt"), "new");
        QCOMPARE(readFile(folder.file("real.txt")), std::string("new"));
        struct stat info {};
        ::lstat(folder.file("link.txt").c_str(), &info);
        QVERIFY(S_ISLNK(info.st_mode));

        ::symlink(folder.file("fresh.txt").c_str(), folder.file("dangling.txt").c_str());
        // This target is absolute and does not exist yet, so the save has to create it where the
        // link points.
        saveTextFile(folder.file("dangling.txt"), "made");
        QCOMPARE(readFile(folder.file("fresh.txt")), std::string("made"));

        ::symlink("loop.txt", folder.file("loop.txt").c_str());
        // A link to itself never resolves; the save has to report that and not follow it forever.
        const std::string loop = folder.file("loop.txt");
        QCOMPARE(errorOf([&] { saveTextFile(loop, "x"); }),
                 "Cannot create file " + QString::fromStdString(loop));
    }

    // A FIFO opens at once: with no writer it loads as empty, where the open used to wait for
    // a writer forever; with one, it is read to the end.
    void loadFifo() {
        TempDir folder;
        const std::string fifo = folder.file("p.txt");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        {
            FifoRescue rescue(fifo, FifoRescue::kWriter);
            QCOMPARE(loaded(fifo), std::string());
            QVERIFY2(!rescue.rescued(), "the load waited for a writer");
        }
        // The writer is there before the load opens the FIFO, and leaves once the load has read
        // what it wrote.
        struct WriterLeavesSink : korvel::LineSink {
            int writer = -1;
            std::string text;
            void write(std::string_view bytes) override {
                text.append(bytes);
                if (writer >= 0) ::close(writer);
                writer = -1;
            }
        } sink;
        sink.writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        QCOMPARE(::write(sink.writer, "one\ntwo", 7), ssize_t{7});
        loadTextFile(fifo, kMemoCapacity, sink);
        QCOMPARE(sink.text, std::string("one\r\ntwo"));
    }

    // Only a regular file is replaced, or a new one made: a FIFO nobody reads, a device, or a
    // link to one is refused and left as it was, instead of written to in place (which waited
    // forever for a reader of the FIFO).
    void saveRefusesWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("name");  // in the folder; empty: /dev/null itself
        QTest::newRow("FIFO") << "fifo.txt";
        QTest::newRow("device") << "";
        QTest::newRow("link to a device") << "null-link.txt";
    }
    void saveRefusesWhatIsNoRegularFile() {
        QFETCH(QString, name);
        TempDir folder;
        ::mkfifo(folder.file("fifo.txt").c_str(), 0600);
        ::symlink("/dev/null", folder.file("null-link.txt").c_str());
        const std::string target =
            name.isEmpty() ? std::string("/dev/null") : folder.file(name.toStdString());
        QString error;
        {
            FifoRescue rescue(folder.file("fifo.txt"), FifoRescue::kReader);
            error = errorOf([&] { saveTextFile(target, "text"); });
            QVERIFY2(!rescue.rescued(), "the save waited for a reader");
        }
        QCOMPARE(error, "Cannot create file " + QString::fromStdString(target));
        QVERIFY(S_ISFIFO(lmodeOf(folder.file("fifo.txt"))));
        QVERIFY(S_ISLNK(lmodeOf(folder.file("null-link.txt"))));
        QVERIFY(S_ISCHR(lmodeOf("/dev/null")));
        QCOMPARE(namesIn(folder.path()), (std::vector<std::string>{"fifo.txt", "null-link.txt"}));
    }

    // A write that falls short, as on a full disk, leaves the old file exactly as it was and no
    // temporary file behind.
    void shortWriteLeavesOldFile() {
        TempDir folder;
        const std::string path = folder.file("keep.txt");
        writeFile(path, "the old text");
        QString error;
        {
            // 100000 bytes cannot fit under 4096, so the write fails partway. The inner block ends
            // the limit before the results are checked.
            FileSizeLimit limit(4096);
            error = errorOf([&] { saveTextFile(path, std::string(100000, 'x')); });
        }
        QCOMPARE(error, QString("Stream write error"));
        QCOMPARE(readFile(path), std::string("the old text"));
        QCOMPARE(namesIn(folder.path()), std::vector<std::string>{"keep.txt"});
    }

    void createFailures() {
        TempDir folder;
        const std::string inMissingFolder = folder.file("no/such/folder.txt");
        QCOMPARE(errorOf([&] { saveTextFile(inMissingFolder, "x"); }),
                 "Cannot create file " + QString::fromStdString(inMissingFolder));
        QCOMPARE(errorOf([&] { saveTextFile(folder.path(), "x"); }),
                 "Cannot create file " + QString::fromStdString(folder.path()));
    }

    // A folder that takes no new file still lets a writable file in it be saved (written in
    // place, its old content kept aside meanwhile and removed once the new one is on disk),
    // where such a save used to fail. A write-protected file, and a new file, stay refused.
    void saveInReadOnlyFolder() {
        TempDir folder;
        TempDir backups;
        const std::string locked = folder.file("locked");
        ::mkdir(locked.c_str(), 0700);
        const std::string writable = locked + "/old.txt";
        writeFile(writable, "old");
        ::chmod(writable.c_str(), 0604);
        const std::string protectedFile = locked + "/protected.txt";
        writeFile(protectedFile, "protected");
        ::chmod(protectedFile.c_str(), 0444);
        ::chmod(locked.c_str(), 0555);
        const std::string fresh = locked + "/new.txt";
        QString saved, readOnlyFile, newFile;
        {
            TemporaryFolderSetting tmpdir(backups.path());
            ObeyFilePermissions obey;
            if (!obey.obeyed()) QSKIP("cannot give up the override of file permissions");
            saved = errorOf([&] { saveTextFile(writable, "new and longer"); });
            readOnlyFile = errorOf([&] { saveTextFile(protectedFile, "new"); });
            newFile = errorOf([&] { saveTextFile(fresh, "new"); });
        }
        QCOMPARE(saved, QString("no error"));
        QCOMPARE(readFile(writable), std::string("new and longer"));
        QCOMPARE(modeOf(writable), mode_t{0604});
        QCOMPARE(readOnlyFile, "Cannot create file " + QString::fromStdString(protectedFile));
        QCOMPARE(readFile(protectedFile), std::string("protected"));
        QCOMPARE(newFile, "Cannot create file " + QString::fromStdString(fresh));
        QCOMPARE(namesIn(locked), (std::vector<std::string>{"old.txt", "protected.txt"}));
        QCOMPARE(namesIn(backups.path()), std::vector<std::string>{});
    }

    // A file mounted over another cannot be replaced by a rename, but it is saved all the same,
    // through the mount. Mount namespaces need privileges; the child makes its own.
    void saveBindMountedFile() {
        TempDir folder;
        const std::string source = folder.write("source.txt", "old");
        const std::string mounted = folder.write("mounted.txt", "hidden");
        const int status = inChild([&] {
            if (::unshare(CLONE_NEWNS) != 0) return kCannotMount;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return kCannotMount;
            if (::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return kCannotMount;
            const QString error = errorOf([&] { saveTextFile(mounted, "new through the mount"); });
            return error == "no error" ? 0 : 1;
        });
        if (status == kCannotMount) QSKIP("no mount namespace here");
        QCOMPARE(status, 0);
        QCOMPARE(readFile(source), std::string("new through the mount"));
        QCOMPARE(readFile(mounted), std::string("hidden"));
        QCOMPARE(namesIn(folder.path()), (std::vector<std::string>{"mounted.txt", "source.txt"}));
    }

    // When a save in place fails and even the old content cannot be put back, the message says
    // where that content was kept, so that the user can get it back.
    void failedSaveInPlaceNamesTheKeptContent() {
        TempDir folder;
        TempDir backups;
        const std::string locked = folder.file("locked");
        ::mkdir(locked.c_str(), 0700);
        const std::string target = locked + "/notes.txt";
        writeFile(target, "the old text");
        ::chmod(locked.c_str(), 0555);
        QString error;
        {
            TemporaryFolderSetting tmpdir(backups.path());
            ObeyFilePermissions obey;
            if (!obey.obeyed()) QSKIP("cannot give up the override of file permissions");
            FailingSync failing(target);
            error = errorOf([&] { saveTextFile(target, "the new text"); });
        }
        const std::vector<std::string> kept = namesIn(backups.path());
        QCOMPARE(kept.size(), std::size_t{1});
        const std::string keptPath = backups.file(kept.front());
        QCOMPARE(error, "Stream write error; the previous content is kept in " +
                            QString::fromStdString(keptPath));
        QCOMPARE(readFile(keptPath), std::string("the old text"));
    }
};

KORVEL_SHELL_TEST_MAIN(TextFilesTest)
#include "text_files_test.moc"
