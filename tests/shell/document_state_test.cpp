// The document as the main window keeps it: an Open that leaves the document alone when the
// file does not open.

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::ScriptBuilder;

namespace {

QString shown(const std::string& path) { return QString::fromStdString(path); }

QString titleFor(const std::string& path) { return kUntitled + " <" + shown(path) + ">"; }

// Runs a command that shows one file dialog, answered with path.
QString runWithPath(QAction* command, const std::string& path) {
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); });
    command->trigger();
    return script.failure();
}

// Undoes every edit there is, through Edit > Undo.
void undoAll(TForm1& form) {
    while (form.sourcememo->canUndo()) form.Undo1->trigger();
}

}  // namespace

class DocumentStateTest : public QObject {
    Q_OBJECT

  private slots:
    // A name that opens no file, typed into the Open dialog, shows the error and leaves the
    // document exactly as it was: text, title and undo history.
    void openOfAMissingNameKeepsTheDocument_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // %1: the path typed
        QTest::newRow("text file") << "note"
                                   << "Cannot open file %1.";
        QTest::newRow("script") << "intr.ibi"
                                << "File not found.";
    }
    void openOfAMissingNameKeepsTheDocument() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TempDir folder;
        const std::string notes = folder.write("notes.txt", "notes");
        ScriptBuilder().writeTo(folder.file("intro.ibi"));
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, notes), QString());
        QTest::keyClicks(form.sourcememo, "typed ");

        ShownBox box;
        ModalScript script;
        script
            .then<QFileDialog>(
                [&](QFileDialog* dialog) { choosePath(dialog, folder.file(typed.toStdString())); })
            .then<QMessageBox>([&](QMessageBox* shownBox) { box.read(shownBox); });
        form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(box.text, message.contains("%1")
                               ? message.arg(shown(folder.file(typed.toStdString())))
                               : message);
        QCOMPARE(textOf(form), std::string("typed notes"));
        QCOMPARE(form.windowTitle(), titleFor(notes));
        QCOMPARE(form.documentPath(), std::optional<std::string>(notes));
        undoAll(form);
        QCOMPARE(textOf(form), std::string("notes"));
    }
};

KORVEL_SHELL_TEST_MAIN(DocumentStateTest)
#include "document_state_test.moc"
