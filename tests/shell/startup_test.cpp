// Creating the main window: the constants table, the file named on the command line, and
// the errors shown while no window is visible yet.

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::headerLines;
using korvel::testing::ScriptBuilder;

namespace {

// A start-up with a constants file of one entry, and path as the command-line argument.
struct StartupFixture {
    TempDir folder;
    Startup startup;

    explicit StartupFixture(std::optional<std::string> path = std::nullopt) {
        writeFile(folder.file("constants.ini"), "3,THREE\r\n");
        startup.constantsPath = folder.file("constants.ini");
        startup.path = std::move(path);
    }
};

// Creates the main window with startup and reads the error box its creation shows.
ShownBox boxWhileCreating(const Startup& startup, std::unique_ptr<TForm1>& form) {
    ShownBox box;
    ModalScript script;
    script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
    form = std::make_unique<TForm1>(startup);
    if (!script.done()) box.text = "script: " + script.failure();
    return box;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutArgument() {
        StartupFixture fixture;
        ModalScript none;
        none.then<QDialog>([](QDialog* dialog) { dialog->reject(); });
        TForm1 form(fixture.startup);
        QVERIFY(!none.done());
        QCOMPARE(form.windowTitle(), kUntitled);
        QCOMPARE(textOf(form), std::string());
        QVERIFY(!form.constants().empty());
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
    }

    // A relative path is used as typed, in the title too.
    void textFileArgument() {
        StartupFixture fixture("notes.txt");
        writeFile(fixture.folder.file("notes.txt"), "a\nb");
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(fixture.folder.path()));
        TForm1 form(fixture.startup);
        QDir::setCurrent(before);
        QCOMPARE(textOf(form), std::string("a\r\nb"));
        QCOMPARE(form.windowTitle(), kUntitled + " <notes.txt>");
        QVERIFY(!form.sourcememo->canUndo());
    }

    // A file name that is not valid UTF-8 opens, and Save writes back to that very file.
    void nameThatIsNotUtf8() {
        StartupFixture fixture;
        const std::string path = fixture.folder.file("caf\xe9.txt");
        writeFile(path, "bytes");
        fixture.startup.path = path;
        TForm1 form(fixture.startup);
        QCOMPARE(textOf(form), std::string("bytes"));
        QCOMPARE(form.documentPath(), std::optional<std::string>(path));
        form.sourcememo->setBytes("saved");
        form.Save1->trigger();
        QCOMPARE(readFile(path), std::string("saved"));
        QCOMPARE(namesIn(fixture.folder.path()),
                 (std::vector<std::string>{"caf\xe9.txt", "constants.ini"}));
    }

    // A FIFO named on the command line with no writer loads as empty before any window shows,
    // where the program used to wait for a writer before showing anything.
    void fifoArgument() {
        StartupFixture fixture;
        const std::string fifo = fixture.folder.file("p.txt");
        ::mkfifo(fifo.c_str(), 0600);
        fixture.startup.path = fifo;
        FifoRescue rescue(fifo, FifoRescue::kWriter);
        TForm1 form(fixture.startup);
        QVERIFY2(!rescue.rescued(), "the start-up waited for a writer");
        QCOMPARE(textOf(form), std::string());
        QCOMPARE(form.documentPath(), std::optional<std::string>(fifo));
    }

    void scriptArgument() {
        StartupFixture fixture;
        const std::string path = fixture.folder.file("intro.ibi");
        ScriptBuilder().writeTo(path);
        fixture.startup.path = path;
        TForm1 form(fixture.startup);
        QCOMPARE(textOf(form), headerLines(path));
        QCOMPARE(form.windowTitle(), kUntitled);
        form.show();
        ModalScript script;
        script.then<QFileDialog>([](QFileDialog* dialog) { cancelDialog(dialog); });
        form.Save1->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
    }

    // An error while the window is created is shown before any window is, and the window
    // still opens, untitled and empty. (A constants table that does not load has its own
    // tests, in constants_table_test.)
    void failures_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");  // %1 is the folder
        QTest::newRow("missing text file") << "%1/missing.txt"
                                           << "Cannot open file %1/missing.txt.";
        QTest::newRow("missing script") << "%1/missing.ibi"
                                        << "File not found.";
    }
    void failures() {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        StartupFixture fixture;
        const QString folder = QString::fromStdString(fixture.folder.path());
        fixture.startup.path = argument.arg(folder).toStdString();
        std::unique_ptr<TForm1> form;
        const ShownBox box = boxWhileCreating(fixture.startup, form);
        QCOMPARE(box.text, message.arg(folder));
        QCOMPARE(box.title, QString("Korvel"));
        QVERIFY(!box.anyWindowVisible);
        QCOMPARE(form->windowTitle(), kUntitled);
        QCOMPARE(textOf(*form), std::string());
        QVERIFY(!form->constants().empty());
        QCOMPARE(form->sourcememo->size(), QSize(792, 555 - form->statusBar()->height()));
    }
};

KORVEL_SHELL_TEST_MAIN(StartupTest)
#include "startup_test.moc"
