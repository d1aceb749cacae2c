// Loading and saving text files: line breaks, capacity, and saves that never leave a file
// half written.

#include "shell/text_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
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
    try {
        step();
    } catch (const korvel::Error& error) {
        return QString::fromStdString(error.what());
    }
    return "no error";
}

std::string loaded(const std::string& path, std::size_t capacity = kMemoCapacity) {
    korvel::StringSink sink;
    loadTextFile(path, capacity, sink);
    return sink.text();
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

}  // namespace

class TextFilesTest : public QObject {
    Q_OBJECT

  private slots:
    void lineBreaksBecomeCrLf_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("no break at the end") << QByteArray("last") << QByteArray("last");
        QTest::newRow("empty") << QByteArray() << QByteArray();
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
        QCOMPARE(errorOf([&] { loaded(folder.file("a.txt"), 6); }), "Text exceeds memo capacity");
        QCOMPARE(loaded(folder.file("a.txt"), 7), std::string("12345\r\n"));
    }

    // An endless source stops at the capacity instead of filling the memory.
    void endlessSourceStops() {
        korvel::StringSink sink;
        QCOMPARE(errorOf([&] { loadTextFile("/dev/zero", 1 << 20, sink); }),
                 QString("Text exceeds memo capacity"));
        QVERIFY(sink.text().size() <= (1u << 20));
    }

    void saveWritesExactBytes() {
        TempDir folder;
        const std::string path = folder.file("out.txt");
        const std::string text(
            "a\r\n\0\xa0\x80\x9f"
            "end",
            10);
        saveTextFile(path, text);
        QCOMPARE(readFile(path), text);
        writeFile(path, "old contents");
        saveTextFile(path, "");
        QCOMPARE(readFile(path), std::string());
        QCOMPARE(namesIn(folder.path()), std::vector<std::string>{"out.txt"});
    }

    void saveKeepsPermissions() {
        TempDir folder;
        const std::string path = folder.file("shared.txt");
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
        saveTextFile(folder.file("link.txt"), "new");
        QCOMPARE(readFile(folder.file("real.txt")), std::string("new"));
        struct stat info {};
        ::lstat(folder.file("link.txt").c_str(), &info);
        QVERIFY(S_ISLNK(info.st_mode));

        ::symlink(folder.file("fresh.txt").c_str(), folder.file("dangling.txt").c_str());
        saveTextFile(folder.file("dangling.txt"), "made");
        QCOMPARE(readFile(folder.file("fresh.txt")), std::string("made"));

        ::symlink("loop.txt", folder.file("loop.txt").c_str());
        const std::string loop = folder.file("loop.txt");
        QCOMPARE(errorOf([&] { saveTextFile(loop, "x"); }),
                 "Cannot create file " + QString::fromStdString(loop));
    }

    // A file that is no regular file cannot be replaced, only written to.
    void saveToDevice() {
        saveTextFile("/dev/null", "text");
        struct stat info {};
        ::stat("/dev/null", &info);
        QVERIFY(S_ISCHR(info.st_mode));
    }

    // A write that falls short, as on a full disk, leaves the old file exactly as it was and no
    // temporary file behind.
    void shortWriteLeavesOldFile() {
        TempDir folder;
        const std::string path = folder.file("keep.txt");
        writeFile(path, "the old text");
        QString error;
        {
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

        const std::string locked = folder.file("locked");
        ::mkdir(locked.c_str(), 0700);
        writeFile(locked + "/old.txt", "old");
        const std::string protectedFile = folder.file("protected.txt");
        writeFile(protectedFile, "protected");
        ::chmod(protectedFile.c_str(), 0444);
        ::chmod(locked.c_str(), 0555);
        QString readOnlyFolder, readOnlyFile;
        {
            ObeyFilePermissions obey;
            if (!obey.obeyed()) QSKIP("cannot give up the override of file permissions");
            readOnlyFolder = errorOf([&] { saveTextFile(locked + "/old.txt", "new"); });
            readOnlyFile = errorOf([&] { saveTextFile(protectedFile, "new"); });
        }
        QCOMPARE(readOnlyFolder,
                 "Cannot create file " + QString::fromStdString(locked + "/old.txt"));
        QCOMPARE(readFile(locked + "/old.txt"), std::string("old"));
        QCOMPARE(readOnlyFile, "Cannot create file " + QString::fromStdString(protectedFile));
        QCOMPARE(readFile(protectedFile), std::string("protected"));
    }
};

KORVEL_SHELL_TEST_MAIN(TextFilesTest)
#include "text_files_test.moc"
