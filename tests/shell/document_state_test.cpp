// The document as the main window keeps it: the question before unsaved changes would be lost,
// the change mark in the title, and an Open that leaves the document alone when the file does
// not open.

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWindow>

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

// The title as the window system shows it, with the change mark.
QString shownTitle(const TForm1& form) { return form.windowHandle()->title(); }

// Runs a command that shows one file dialog, answered with path.
QString runWithPath(QAction* command, const std::string& path) {
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); });
    command->trigger();
    return script.failure();
}

// Drops the file at path onto the window, as a file manager does.
void dropFile(TForm1& form, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(shown(path))});
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
}

// Undoes every edit there is, through Edit > Undo.
void undoAll(TForm1& form) {
    while (form.sourcememo->canUndo()) form.Undo1->trigger();
}

// What a question box showed.
struct Question {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::TextFormat format = Qt::AutoText;

    void read(QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        format = box->textFormat();
    }
};

// Answers the question with button.
std::function<void(QMessageBox*)> answer(QMessageBox::StandardButton button, Question* asked) {
    return [button, asked](QMessageBox* box) {
        if (asked) asked->read(box);
        box->button(button)->click();
    };
}

}  // namespace

class DocumentStateTest : public QObject {
    Q_OBJECT

  private slots:
    // Every command that replaces the document or ends the program asks first when the text
    // changed. Save writes and goes on; Save whose dialog is cancelled, or whose write fails,
    // stops the command; Discard goes on; Cancel keeps everything as it was.
    void question_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");
        for (const char* command : {"New", "Open", "Drop", "Exit", "Close"}) {
            for (const char* reply :
                 {"Save", "Save, dialog cancelled", "Save fails", "Discard", "Cancel"}) {
                QTest::addRow("%s: %s", command, reply) << QString(command) << QString(reply);
            }
        }
    }
    void question() {
        QFETCH(QString, command);
        QFETCH(QString, reply);
        TempDir folder;
        const std::string next = folder.write("next.txt", "next");
        const std::string gone = folder.file("gone");
        ::mkdir(gone.c_str(), 0700);
        // The document: untitled when Save must ask for a name, else a file (whose folder is
        // taken away when its save is to fail).
        const bool untitled = reply == "Save, dialog cancelled";
        const std::string file = reply == "Save fails" ? folder.write("gone/old.txt", "old")
                                                       : folder.write("old.txt", "old");
        TForm1 form;
        form.show();
        if (!untitled) QCOMPARE(runWithPath(form.Open2, file), QString());
        const std::string original = textOf(form);
        QTest::keyClicks(form.sourcememo, "typed");
        const std::string edited = textOf(form);
        const QString title = form.windowTitle();
        if (reply == "Save fails") {
            ::unlink(file.c_str());
            ::rmdir(gone.c_str());
        }

        Question asked;
        ShownBox error;
        ModalScript script;
        const bool goesOn = reply == "Save" || reply == "Discard";
        script.then<QMessageBox>(answer(reply == "Discard"  ? QMessageBox::Discard
                                        : reply == "Cancel" ? QMessageBox::Cancel
                                                            : QMessageBox::Save,
                                        &asked));
        if (reply == "Save, dialog cancelled") script.then<QFileDialog>(cancelDialog);
        if (reply == "Save fails")
            script.then<QMessageBox>([&](QMessageBox* box) { error.read(box); });
        if (goesOn && command == "Open")
            script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, next); });
        if (command == "New") form.Open1->trigger();
        if (command == "Open") form.Open2->trigger();
        if (command == "Drop") dropFile(form, next);
        if (command == "Exit") form.Exit1->trigger();
        if (command == "Close") form.close();
        QVERIFY2(script.done(), qPrintable(script.failure()));

        QCOMPARE(asked.title, QString("Korvel"));
        QCOMPARE(asked.text, untitled ? QString("Save changes to the untitled document?")
                                      : "Save changes to " + shown(file) + "?");
        QCOMPARE(asked.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(asked.defaultButton, QMessageBox::Save);
        QCOMPARE(asked.format, Qt::PlainText);
        if (reply == "Save") QCOMPARE(readFile(file), edited);
        if (reply == "Discard") QCOMPARE(readFile(file), std::string("old"));
        if (reply == "Save fails") QCOMPARE(error.text, "Cannot create file " + shown(file) + ".");

        if (!goesOn) {
            QVERIFY(form.isVisible());
            QCOMPARE(textOf(form), edited);
            QCOMPARE(form.windowTitle(), title);
            QCOMPARE(shownTitle(form), title + "*");
            undoAll(form);
            QCOMPARE(textOf(form), original);
        } else if (command == "New") {
            QCOMPARE(textOf(form), std::string());
            QCOMPARE(shownTitle(form), kUntitled);
        } else if (command == "Open" || command == "Drop") {
            QCOMPARE(textOf(form), std::string("next"));
            QCOMPARE(shownTitle(form), titleFor(next));
        } else {
            QVERIFY(!form.isVisible());
        }
    }

    // No question while the text is as it was last loaded, decoded, saved or made new, also
    // when edits were undone back to it; an undo past the save point is a change again.
    void noQuestionWhenUnchanged_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("changed");
        QTest::newRow("new window") << "new" << false;
        QTest::newRow("text loaded") << "loaded" << false;
        QTest::newRow("script decoded") << "decoded" << false;
        QTest::newRow("typed and saved") << "saved" << false;
        QTest::newRow("typed, undone") << "undone" << false;
        QTest::newRow("saved, typed, undone to the save") << "undone to save" << false;
        QTest::newRow("saved, undone past the save") << "undone past save" << true;
    }
    void noQuestionWhenUnchanged() {
        QFETCH(QString, state);
        QFETCH(bool, changed);
        TempDir folder;
        const std::string text = folder.write("notes.txt", "notes");
        const std::string script = folder.file("intro.ibi");
        ScriptBuilder().writeTo(script);
        TForm1 form;
        form.show();
        if (state == "loaded" || state == "undone")
            QCOMPARE(runWithPath(form.Open2, text), QString());
        if (state == "decoded") QCOMPARE(runWithPath(form.Open2, script), QString());
        if (state == "undone") {
            QTest::keyClicks(form.sourcememo, "x");
            QVERIFY(form.document().isChanged());
            undoAll(form);
        }
        if (state == "saved" || state.startsWith("undone ")) {
            QTest::keyClicks(form.sourcememo, "a");
            QCOMPARE(runWithPath(form.Saveas1, folder.file("saved.txt")), QString());
        }
        if (state == "undone to save") {
            QTest::keyClicks(form.sourcememo, "b");
            QVERIFY(form.document().isChanged());
        }
        if (state.startsWith("undone ")) {
            QTest::keyClick(form.sourcememo, Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(form.document().isChanged(), changed);
        QCOMPARE(shownTitle(form).endsWith("*"), changed);

        const std::string before = textOf(form);
        ModalScript question;
        question.then<QMessageBox>(answer(QMessageBox::Cancel, nullptr));
        form.Open1->trigger();
        QCOMPARE(question.done(), changed);
        QCOMPARE(textOf(form), changed ? before : std::string());
    }

    // The change mark follows the title of the document, wherever "[*]" stands in its path,
    // while the title as the program reads it stays the document's name alone.
    void changeMark_data() {
        QTest::addColumn<QString>("name");  // empty: untitled
        QTest::newRow("untitled") << "";
        QTest::newRow("file") << "notes.txt";
        QTest::newRow("name holding the mark's place") << "draft[*].txt";
    }
    void changeMark() {
        QFETCH(QString, name);
        TempDir folder;
        const std::string path = name.isEmpty() ? std::string() : folder.file(name.toStdString());
        if (!path.empty()) writeFile(path, "text");
        TForm1 form;
        form.show();
        if (!path.empty()) QCOMPARE(runWithPath(form.Open2, path), QString());
        const QString title = path.empty() ? kUntitled : titleFor(path);
        QCOMPARE(shownTitle(form), title);
        QTest::keyClicks(form.sourcememo, "more ");
        QCOMPARE(shownTitle(form), title + "*");
        QCOMPARE(form.windowTitle(), title);
        if (path.empty()) {
            QCOMPARE(runWithPath(form.Save1, folder.file("saved.txt")), QString());
            QCOMPARE(shownTitle(form), titleFor(folder.file("saved.txt")));
            return;
        }
        ModalScript none;
        none.then<QDialog>([](QDialog* dialog) { dialog->reject(); });
        form.Save1->trigger();
        QVERIFY2(!none.done(), "Save of a titled, changed document showed a dialog");
        QCOMPARE(readFile(path), std::string("more text"));
        QCOMPARE(shownTitle(form), title);
    }

    // A name that opens no file, typed into the Open dialog, shows the error and leaves the
    // document exactly as it was: text, title, undo history and its unsaved changes.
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
        script.then<QMessageBox>(answer(QMessageBox::Discard, nullptr))
            .then<QFileDialog>(
                [&](QFileDialog* dialog) { choosePath(dialog, folder.file(typed.toStdString())); })
            .then<QMessageBox>([&](QMessageBox* shownBox) { box.read(shownBox); });
        form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(box.text, message.contains("%1")
                               ? message.arg(shown(folder.file(typed.toStdString())))
                               : message);
        QCOMPARE(textOf(form), std::string("typed notes"));
        QCOMPARE(shownTitle(form), titleFor(notes) + "*");
        QCOMPARE(form.documentPath(), std::optional<std::string>(notes));
        undoAll(form);
        QCOMPARE(textOf(form), std::string("notes"));
        QVERIFY(!form.document().isChanged());
    }
};

KORVEL_SHELL_TEST_MAIN(DocumentStateTest)
#include "document_state_test.moc"
