// The document commands of the File menu, driven through the real dialogs: what each does to
// the editor, the title and the files on disk, and what each failure leaves behind.

#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::commentLines;
using korvel::testing::ScriptBuilder;

namespace {

QString titleFor(const std::string& path) {
    return kUntitled + " <" + QString::fromStdString(path) + ">";
}

// Runs a command that shows one file dialog, answered with path.
QString runWithPath(QAction* command, const std::string& path) {
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); });
    command->trigger();
    return script.failure();
}

// Runs a command that shows one file dialog, answered with path, and then an error box.
ShownBox errorWithPath(QAction* command, const std::string& path) {
    ShownBox box;
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); })
        .then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
    command->trigger();
    if (!script.done()) box.text = "script: " + script.failure();
    return box;
}

// What a question box showed.
struct Question {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    void read(QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
    }
};

// A name that is not valid UTF-8, and the same name as the toolkit shows it, with a
// replacement character where the byte 0xE9 is.
const std::string kLatin1Name = "caf\xe9.txt";
const QString kShownName = QFile::decodeName(QByteArray::fromStdString(kLatin1Name));


// True when the command showed a file dialog (which is cancelled).
bool showsDialog(QAction* command) {
    ModalScript script;
    script.then<QFileDialog>([](QFileDialog* dialog) { cancelDialog(dialog); });
    command->trigger();
    return script.done();
}

}  // namespace

class DocumentCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // A text file becomes the document: its text in the editor, its path in the title, and
    // Save writes back to it without a dialog, whatever characters the name holds.
    void openTextAndSave_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "notes.txt";
        QTest::newRow("angle brackets") << "a<b>c.txt";
        QTest::newRow("modified mark") << "draft[*].txt";
    }
    void openTextAndSave() {
        QFETCH(QString, name);
        TempDir folder;
        const std::string path = folder.file(name.toStdString());
        writeFile(path, "first\nsecond");
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, path), QString());
        QCOMPARE(textOf(form), std::string("first\r\nsecond"));
        QCOMPARE(form.windowHandle()->title(), titleFor(path));
        QCOMPARE(form.documentPath(), std::optional<std::string>(path));

        form.sourcememo->appendBytes("\r\nthird");
        ModalScript none;
        none.then<QDialog>([](QDialog* dialog) { dialog->reject(); });
        form.Save1->trigger();
        QVERIFY2(!none.done(), "Save of a titled document showed a dialog");
        QCOMPARE(readFile(path), std::string("first\r\nsecond\r\nthird"));
        QCOMPARE(form.windowHandle()->title(), titleFor(path));
    }

    // Every byte value survives Open and Save as; only lone CRs and LFs become CR LF.
    void bytesRoundTrip() {
        TempDir folder;
        std::string bytes;
        for (int code = 0; code < 256; ++code) bytes.push_back(static_cast<char>(code));
        std::string expected = bytes;
        expected.replace(10, 1, "\r\n").replace(14, 1, "\r\n");  // the LF at 10, the CR at 13
        writeFile(folder.file("bytes.txt"), bytes);
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, folder.file("bytes.txt")), QString());
        QCOMPARE(textOf(form), expected);
        QCOMPARE(runWithPath(form.Saveas1, folder.file("copy.txt")), QString());
        QCOMPARE(readFile(folder.file("copy.txt")), expected);
    }

    // A name that is not UTF-8, answered in the dialog as the toolkit shows it, opens the very
    // file: the dialog hands back the name with a replacement character, which used to reach
    // no file ("Cannot open file .../caf?.txt"). Only a name that one file alone shows as opens
    // that file; of two that the toolkit shows alike, neither is taken for the other.
    void openNameThatIsNotUtf8_data() {
        QTest::addColumn<QByteArray>("name");   // in the folder
        QTest::addColumn<QByteArray>("other");  // another file there, or empty
        QTest::addColumn<bool>("opens");
        QTest::newRow("file") << QByteArray("caf\xe9.txt") << QByteArray() << true;
        QTest::newRow("folder") << QByteArray("d\xe9j\xe0/notes.txt") << QByteArray() << true;
        QTest::newRow("two names shown alike")
            << QByteArray("caf\xe9.txt") << QByteArray("caf\xe8.txt") << false;
    }
    void openNameThatIsNotUtf8() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, other);
        QFETCH(bool, opens);
        TempDir folder;
        if (name.contains('/')) {
            const std::string inner = folder.file(name.left(name.indexOf('/')).toStdString());
            ::mkdir(inner.c_str(), 0700);
        }
        const std::string path = folder.write(name.toStdString(), "bytes");
        if (!other.isEmpty()) writeFile(folder.file(other.toStdString()), "other");
        TForm1 form;
        form.show();
        form.sourcememo->setBytes("before");
        bool refused = false;
        ModalScript script;
        script.then<QMessageBox>(discardChanges).then<QFileDialog>([&](QFileDialog* dialog) {
            choosePath(dialog,
                       QString::fromStdString(folder.path()) + "/" + QFile::decodeName(name));
        });
        if (!opens) {
            script.then<QMessageBox>([&](QMessageBox* box) {
                refused = box->text().startsWith("Cannot open file ");
                box->button(QMessageBox::Ok)->click();
            });
        }
        form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(refused, !opens);
        QCOMPARE(textOf(form), std::string(opens ? "bytes" : "before"));
        QCOMPARE(form.documentPath(),
                 opens ? std::optional<std::string>(path) : std::optional<std::string>());
    }

    // Save as onto a name that is not UTF-8 asks the question the dialog asks for any file it
    // replaces; Yes writes that very file, No writes nothing. It used to ask nothing and make a
    // second file, named with the bytes of the replacement character.
    void saveAsOntoNameThatIsNotUtf8_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void saveAsOntoNameThatIsNotUtf8() {
        QFETCH(bool, replace);
        TempDir folder;
        const std::string path = folder.write(kLatin1Name, "old");
        writeFile(folder.file("plain.txt"), "old");
        const QString shownFolder = QString::fromStdString(folder.path()) + "/";
        TForm1 form;
        form.show();
        form.sourcememo->setBytes("new");

        // The dialog's own question, for a name it knows, answered No: the dialog stays.
        Question own, asked;
        ModalScript script;
        script
            .then<QFileDialog>(
                [&](QFileDialog* dialog) { choosePath(dialog, shownFolder + "plain.txt"); })
            .then<QMessageBox>([&](QMessageBox* box) {
                own.read(box);
                box->button(QMessageBox::No)->click();
            })
            .then<QFileDialog>(
                [&](QFileDialog* dialog) { choosePath(dialog, shownFolder + kShownName); })
            .then<QMessageBox>([&](QMessageBox* box) {
                asked.read(box);
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        form.Saveas1->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(own.text, QString("plain.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(asked.text, kShownName + " already exists.\nDo you want to replace it?");
        QCOMPARE(asked.title, own.title);
        QCOMPARE(asked.icon, own.icon);
        QCOMPARE(asked.buttons, own.buttons);
        QCOMPARE(asked.defaultButton, own.defaultButton);

        QCOMPARE(readFile(path), std::string(replace ? "new" : "old"));
        QCOMPARE(readFile(folder.file("plain.txt")), std::string("old"));
        QCOMPARE(namesIn(folder.path()), (std::vector<std::string>{"caf\xe9.txt", "plain.txt"}));
        QCOMPARE(form.documentPath(),
                 replace ? std::optional<std::string>(path) : std::optional<std::string>());
    }

    // Opening a compiled script decodes it and leaves the document untitled, so Save asks.
    void openScript() {
        TempDir folder;
        writeFile(folder.file("notes.txt"), "notes");
        const std::string script = folder.file("intro.IBI");
        ScriptBuilder().byte(24).raw(std::string(2, '\0')).writeTo(script);
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, folder.file("notes.txt")), QString());
        QCOMPARE(runWithPath(form.Open2, script), QString());
        QCOMPARE(textOf(form),
                 commentLines(script) + " *** UNKNOWN COMMAND OR ERROR: 24  0  0\r\n");
        QCOMPARE(form.windowTitle(), kUntitled);
        QVERIFY(!form.sourcememo->canUndo());
        QVERIFY(showsDialog(form.Save1));
        QCOMPARE(readFile(folder.file("notes.txt")), std::string("notes"));
        QCOMPARE(namesIn(folder.path()), (std::vector<std::string>{"intro.IBI", "notes.txt"}));

        // Saved unedited, a decoded script has CR LF after every line, the last one included.
        QCOMPARE(runWithPath(form.Saveas1, folder.file("intro.txt")), QString());
        QCOMPARE(readFile(folder.file("intro.txt")), textOf(form));
        QCOMPARE(form.windowTitle(), titleFor(folder.file("intro.txt")));
    }

    void newAndCancel() {
        TempDir folder;
        writeFile(folder.file("a.txt"), "text");
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, folder.file("a.txt")), QString());
        QVERIFY(showsDialog(form.Open2));
        QCOMPARE(textOf(form), std::string("text"));
        QCOMPARE(form.windowTitle(), titleFor(folder.file("a.txt")));

        form.Open1->trigger();
        QCOMPARE(form.windowTitle(), kUntitled);
        QCOMPARE(textOf(form), std::string());
        QVERIFY(showsDialog(form.Save1));
        QVERIFY(showsDialog(form.Saveas1));
        QCOMPARE(readFile(folder.file("a.txt")), std::string("text"));
        QCOMPARE(form.windowTitle(), kUntitled);
    }

    // A text that does not load once its file opened leaves the editor empty and the document
    // untitled, so the next Save cannot write to the file that was titled before. A file that
    // does not open leaves the document as it was.
    void failedTextLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contents");  // empty: the file does not exist
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::newRow("missing") << "missing.txt"
                                 << ""
                                 << "Cannot open file %1." << false;
        QTest::newRow("too large")
            << "large.txt" << QString(5000, 'x') << "Text exceeds memo capacity." << true;
    }
    void failedTextLoad() {
        QFETCH(QString, name);
        QFETCH(QString, contents);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        TempDir folder;
        const std::string path = folder.file(name.toStdString());
        if (!contents.isEmpty()) writeFile(path, contents.toStdString());
        writeFile(folder.file("before.txt"), "before");
        Startup startup;
        startup.memoCapacity = 4096;
        TForm1 form(startup);
        form.show();
        QCOMPARE(runWithPath(form.Open2, folder.file("before.txt")), QString());

        const ShownBox box = errorWithPath(form.Open2, path);
        QCOMPARE(box.text,
                 message.contains("%1") ? message.arg(QString::fromStdString(path)) : message);
        QCOMPARE(box.title, QString("Korvel"));
        if (!opened) {
            QCOMPARE(textOf(form), std::string("before"));
            QCOMPARE(form.windowTitle(), titleFor(folder.file("before.txt")));
            return;
        }
        QCOMPARE(textOf(form), std::string());
        QCOMPARE(form.windowTitle(), kUntitled);
        QVERIFY(showsDialog(form.Save1));
        QCOMPARE(readFile(folder.file("before.txt")), std::string("before"));
    }

    // File > Open of a FIFO that nobody writes to loads it as an empty text and titles it, where
    // the open used to wait for a writer forever.
    void openFifo() {
        TempDir folder;
        const std::string fifo = folder.file("p.txt");
        ::mkfifo(fifo.c_str(), 0600);
        TForm1 form;
        form.show();
        form.sourcememo->setBytes("before");
        QString failure;
        {
            FifoRescue rescue(fifo, FifoRescue::kWriter);
            ModalScript script;
            script.then<QMessageBox>(discardChanges).then<QFileDialog>([&](QFileDialog* dialog) {
                choosePath(dialog, fifo);
            });
            form.Open2->trigger();
            failure = script.failure();
            QVERIFY2(!rescue.rescued(), "File > Open waited for a writer");
        }
        QCOMPARE(failure, QString());
        QCOMPARE(textOf(form), std::string());
        QCOMPARE(form.documentPath(), std::optional<std::string>(fifo));
    }

    // A decode that stops keeps the lines written before the error in the editor.
    void failedDecode_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short")
            << QByteArray("\0\0\0\0\0", 5) << 4096 << "Read beyond end of file.";
        // Code 24 is no statement: each byte adds " 24" to the report on the last line.
        const std::string unknownCodes = ScriptBuilder().raw(std::string(400, 24)).bytes();
        QTest::newRow("too large")
            << QByteArray::fromStdString(unknownCodes) << 600 << "Text exceeds memo capacity.";
    }
    void failedDecode() {
        QFETCH(QByteArray, script);
        QFETCH(int, capacity);
        QFETCH(QString, message);
        TempDir folder;
        const std::string path = folder.file("broken.ibi");
        writeFile(path, script.toStdString());
        Startup startup;
        startup.memoCapacity = static_cast<std::size_t>(capacity);
        TForm1 form(startup);
        form.show();
        const ShownBox box = errorWithPath(form.Open2, path);
        QCOMPARE(box.text, message);
        // The header lines stay (all of them when the file ends inside its own header), and
        // never more text than the capacity.
        const std::string text = textOf(form);
        QVERIFY2(text.rfind(commentLines(path), 0) == 0, text.c_str());
        QVERIFY(text.size() <= static_cast<std::size_t>(capacity));
        if (script.size() < 8) QCOMPARE(text, commentLines(path) + "\r\n");
        QCOMPARE(form.windowTitle(), kUntitled);
    }

    void saveAs() {
        TempDir folder;
        TForm1 form;
        form.show();
        form.sourcememo->setBytes("line\r\nlast");
        // A name typed without an extension gets .txt.
        QCOMPARE(runWithPath(form.Saveas1, folder.file("typed")), QString());
        QCOMPARE(readFile(folder.file("typed.txt")), std::string("line\r\nlast"));
        QCOMPARE(form.windowTitle(), titleFor(folder.file("typed.txt")));

        // Replacing a file needs the user's consent; an empty editor leaves it empty.
        writeFile(folder.file("old.txt"), "old");
        form.Open1->trigger();
        bool asked = false;
        ModalScript script;
        script
            .then<QFileDialog>(
                [&](QFileDialog* dialog) { choosePath(dialog, folder.file("old.txt")); })
            .then<QMessageBox>([&](QMessageBox* confirm) {
                asked = true;
                confirm->button(QMessageBox::Yes)->click();
            });
        form.Saveas1->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(asked);
        QCOMPARE(readFile(folder.file("old.txt")), std::string());
        QCOMPARE(form.windowTitle(), titleFor(folder.file("old.txt")));
    }

    // A save that fails leaves the title and an existing file as they were.
    void failedSaves() {
        TempDir folder;
        const std::string locked = folder.file("locked");
        ::mkdir(locked.c_str(), 0555);
        writeFile(folder.file("kept.txt"), "kept");
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, folder.file("kept.txt")), QString());
        form.sourcememo->setBytes(std::string(100000, 'x'));

        ShownBox box;
        {
            ObeyFilePermissions obey;
            if (!obey.obeyed()) QSKIP("cannot give up the override of file permissions");
            box = errorWithPath(form.Saveas1, locked + "/new.txt");
        }
        QCOMPARE(box.text, QString::fromStdString("Cannot create file " + locked + "/new.txt."));
        QCOMPARE(form.windowTitle(), titleFor(folder.file("kept.txt")));

        {
            FileSizeLimit limit(4096);
            ModalScript script;
            script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
            form.Save1->trigger();
        }
        QCOMPARE(box.text, QString("Stream write error."));
        QCOMPARE(readFile(folder.file("kept.txt")), std::string("kept"));
        QCOMPARE(namesIn(folder.path()), (std::vector<std::string>{"kept.txt", "locked"}));
        QCOMPARE(form.windowTitle(), titleFor(folder.file("kept.txt")));

        // A FIFO nobody reads is no file to replace: refused at once, and left a FIFO.
        const std::string fifo = folder.file("fifo.txt");
        ::mkfifo(fifo.c_str(), 0600);
        {
            FifoRescue rescue(fifo, FifoRescue::kReader);
            ModalScript script;
            script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, fifo); })
                .then<QMessageBox>(
                    [](QMessageBox* replace) { replace->button(QMessageBox::Yes)->click(); })
                .then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
            form.Saveas1->trigger();
            QVERIFY2(script.done(), qPrintable(script.failure()));
            QVERIFY2(!rescue.rescued(), "Save as waited for a reader");
        }
        QCOMPARE(box.text, QString::fromStdString("Cannot create file " + fifo + "."));
        struct stat info {};
        QVERIFY(::lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
        QCOMPARE(form.windowTitle(), titleFor(folder.file("kept.txt")));
    }

    // Exit of an unchanged document closes the window without a question and releases the
    // constants table.
    void exitAsksNothing() {
        TempDir folder;
        writeFile(folder.file("constants.ini"), "1,ONE\r\n");
        Startup startup;
        startup.constantsPath = folder.file("constants.ini");
        TForm1 form(startup);
        form.show();
        QVERIFY(!form.constants().empty());
        ModalScript none;
        none.then<QDialog>([](QDialog* dialog) { dialog->reject(); });
        form.Exit1->trigger();
        QVERIFY(!none.done());
        QVERIFY(!form.isVisible());
        QVERIFY(form.constants().empty());
    }
};

KORVEL_SHELL_TEST_MAIN(DocumentCommandsTest)
#include "document_commands_test.moc"
