// The document as the main window keeps it: the question before unsaved changes would be lost,
// the change mark in the title, an Open that leaves the document alone when the file does not
// open, the status bar, and the name Save as offers after a decode.

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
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

QString fieldText(const TForm1& form, const char* name) {
    const auto* field = form.statusBar()->findChild<QLabel*>(name);
    return field ? field->text() : QString("no field %1").arg(name);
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

// What the Save as dialog showed in its name box and folder.
struct SaveDialogShown {
    QString name;
    QString folder;
    QString title;
    QStringList filters;
};

SaveDialogShown saveAsShows(TForm1& form) {
    SaveDialogShown seen;
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) {
        seen.name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        seen.folder = dialog->directory().absolutePath();
        seen.title = dialog->windowTitle();
        seen.filters = dialog->nameFilters();
        cancelDialog(dialog);
    });
    form.Saveas1->trigger();
    if (!script.done()) seen.name = "script: " + script.failure();
    return seen;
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

    // The question, answered Save for an untitled decode, offers the script's name in the
    // dialog and goes on once the text is written there.
    void questionSavesADecodeUnderItsName() {
        TempDir folder;
        const std::string script = folder.file("intro.ibi");
        ScriptBuilder().byte(24).writeTo(script);
        TForm1 form;
        form.show();
        QCOMPARE(runWithPath(form.Open2, script), QString());
        QTest::keyClicks(form.sourcememo, "// mine");
        const std::string edited = textOf(form);
        Question asked;
        QString offered;
        ModalScript answers;
        answers.then<QMessageBox>(answer(QMessageBox::Save, &asked))
            .then<QFileDialog>([&](QFileDialog* dialog) {
                offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                dialog->findChild<QDialogButtonBox*>("buttonBox")
                    ->button(QDialogButtonBox::Save)
                    ->click();
            });
        form.Open1->trigger();
        QVERIFY2(answers.done(), qPrintable(answers.failure()));
        QCOMPARE(asked.text, QString("Save changes to the untitled document?"));
        QCOMPARE(offered, QString("intro.txt"));
        QCOMPARE(readFile(folder.file("intro.txt")), edited);
        QCOMPARE(textOf(form), std::string());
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
        // Ctrl+Z is the window's Undo command, whose key only an active window takes.
        QVERIFY(QTest::qWaitForWindowActive(&form));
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
            // The window is active again once the save dialog has gone, as a window manager
            // makes it; the offscreen platform has none.
            form.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &form);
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
        QCOMPARE(fieldText(form, "DocumentInfo"), QString("Text file notes.txt"));
        undoAll(form);
        QCOMPARE(textOf(form), std::string("notes"));
        QVERIFY(!form.document().isChanged());
    }

    // What the status bar says of the document after each way of making it.
    void statusOfTheDocument_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("bytes");  // of the script or the text file opened
        QTest::addColumn<QString>("expected");
        const auto script = [](const char* codes) {
            return QByteArray::fromStdString(ScriptBuilder().raw(codes).bytes());
        };
        // Code 24 is no statement.
        QTest::newRow("decode, 3 unknown codes")
            << "decode" << script("\x18\x18\x18") << "Decoded from intro.ibi, 3 unknown codes";
        QTest::newRow("decode, 1 unknown code")
            << "decode" << script("\x18") << "Decoded from intro.ibi, 1 unknown code";
        QTest::newRow("decode, none") << "decode" << script("") << "Decoded from intro.ibi";
        QTest::newRow("decode cut short")
            << "decode" << QByteArray("\0\0\0\0\0", 5) << "Decoded in part from intro.ibi";
        QTest::newRow("text") << "text" << QByteArray("a\nb") << "Text file notes.txt";
        QTest::newRow("New after a text") << "new" << QByteArray("a") << "Untitled";
        QTest::newRow("text saved as") << "save as" << QByteArray("a") << "Text file copy.txt";
    }
    void statusOfTheDocument() {
        QFETCH(QString, action);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        TempDir folder;
        const bool decode = action == "decode";
        const std::string path =
            folder.write(decode ? "intro.ibi" : "notes.txt", bytes.toStdString());
        TForm1 form;
        form.show();
        QCOMPARE(fieldText(form, "DocumentInfo"), QString("Untitled"));
        ModalScript script;
        script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); });
        // A decode that stops shows its error first.
        if (expected.contains("in part")) {
            script.then<QMessageBox>(
                [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        }
        form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        if (action == "new") form.Open1->trigger();
        if (action == "save as") {
            QCOMPARE(runWithPath(form.Saveas1, folder.file("copy.txt")), QString());
        }
        QCOMPARE(fieldText(form, "DocumentInfo"), expected);
    }

    // The constants table in use, named by its file, with the number of its entries; or that
    // it did not load.
    void statusOfTheConstants_data() {
        QTest::addColumn<QByteArray>("contents");  // empty: no such file
        QTest::addColumn<QString>("expected");
        QTest::newRow("two entries") << QByteArray("1,ONE\r\n2,TWO\r\n") << "mine.ini: 2 names";
        QTest::newRow("one entry") << QByteArray("1,ONE\r\n") << "mine.ini: 1 name";
        QTest::newRow("missing") << QByteArray() << "mine.ini: not loaded";
    }
    void statusOfTheConstants() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, expected);
        TempDir folder;
        Startup startup;
        startup.constantsPath = folder.file("mine.ini");
        if (!contents.isEmpty()) writeFile(*startup.constantsPath, contents.toStdString());
        ModalScript errors;
        errors.then<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        TForm1 form(startup);
        QCOMPARE(errors.done(), contents.isEmpty());
        QCOMPARE(fieldText(form, "ConstantsInfo"), expected);
    }

    // Line and column of the caret, from 1; the column as the editor shows it, a TAB reaching
    // to the next tab stop of 8.
    void caretPosition() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(fieldText(form, "CaretPosition"), QString("Ln 1, Col 1"));
        form.sourcememo->setBytes("first line\r\n\tsecond\r\nthird");
        QTest::keyClick(form.sourcememo, Qt::Key_Down);
        QTest::keyClick(form.sourcememo, Qt::Key_End);
        QTRY_COMPARE(fieldText(form, "CaretPosition"), QString("Ln 2, Col 15"));
        for (int step = 0; step < 5; ++step) QTest::keyClick(form.sourcememo, Qt::Key_Left);
        QTRY_COMPARE(fieldText(form, "CaretPosition"), QString("Ln 2, Col 10"));
        QTest::keyClick(form.sourcememo, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(fieldText(form, "CaretPosition"), QString("Ln 3, Col 6"));
        QTest::keyClick(form.sourcememo, Qt::Key_Home, Qt::ControlModifier);
        QTRY_COMPARE(fieldText(form, "CaretPosition"), QString("Ln 1, Col 1"));
    }

    // The editor fills the area between the menu bar and the status bar; without the status
    // bar, the editor is the outer size less 8 by 45, as it always was. Showing or hiding the
    // status bar leaves the window's outer size alone.
    void sizeRule_data() {
        QTest::addColumn<bool>("statusBarShown");
        QTest::newRow("status bar shown") << true;
        QTest::newRow("status bar hidden") << false;
    }
    void sizeRule() {
        QFETCH(bool, statusBarShown);
        TForm1 form;
        form.statusBar()->setVisible(statusBarShown);
        form.show();
        for (const QSize outer : {QSize(800, 600), QSize(300, 200), QSize(1000, 700)}) {
            form.setOuterSize(outer);
            QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), outer);
            const int bar = statusBarShown ? form.statusBar()->height() : 0;
            if (statusBarShown) QVERIFY(bar > 0);
            QCOMPARE(form.sourcememo->size(), outer - QSize(8, 45 + bar));
            const QRect editor(form.sourcememo->mapTo(&form, QPoint(0, 0)),
                               form.sourcememo->size());
            QCOMPARE(editor.top(), form.menuBar()->geometry().bottom() + 1);
            QCOMPARE(editor.bottom() + 1,
                     statusBarShown ? form.statusBar()->geometry().top() : form.height());
        }

        // Shown or hidden later, as View > Status Bar does, at the same window size.
        form.statusBar()->setVisible(!statusBarShown);
        const int bar = statusBarShown ? 0 : form.statusBar()->sizeHint().height();
        QTRY_COMPARE(form.centralWidget()->size(), QSize(992, 655 - bar));
        QCOMPARE(form.sourcememo->size(), form.centralWidget()->size());
        QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), QSize(1000, 700));
    }

    // Save as after a decode offers the script's name with ".txt" in the script's folder; in
    // every other state "*.txt", as before. The dialog's title and file types stay.
    void saveAsName_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("after");  // what follows the decode
        QTest::addColumn<QString>("offered");
        QTest::newRow("decoded") << "intro.ibi"
                                 << ""
                                 << "intro.txt";
        QTest::newRow("upper-case extension") << "INTRO.IBI"
                                              << ""
                                              << "INTRO.txt";
        QTest::newRow("dots in the name") << "a.b.ibi"
                                          << ""
                                          << "a.b.txt";
        QTest::newRow("no dot before the extension") << "introibi"
                                                     << ""
                                                     << "introibi.txt";
        QTest::newRow("decoded and edited") << "intro.ibi"
                                            << "edit"
                                            << "intro.txt";
        QTest::newRow("decoded, then New") << "intro.ibi"
                                           << "new"
                                           << "*.txt";
        QTest::newRow("decoded, then saved") << "intro.ibi"
                                             << "save"
                                             << "*.txt";
        QTest::newRow("text file") << ""
                                   << ""
                                   << "*.txt";
    }
    void saveAsName() {
        QFETCH(QString, script);
        QFETCH(QString, after);
        QFETCH(QString, offered);
        TempDir folder;
        TempDir elsewhere;
        const std::string scripts = folder.file("scripts");
        ::mkdir(scripts.c_str(), 0700);
        const std::string notes = elsewhere.write("notes.txt", "notes");
        TForm1 form;
        form.show();
        const SaveDialogShown before = saveAsShows(form);
        QCOMPARE(before.name, QString("*.txt"));
        QVERIFY(before.folder != shown(scripts));
        // A text file first, then the script.
        QCOMPARE(runWithPath(form.Open2, notes), QString());
        if (!script.isEmpty()) {
            const std::string path = scripts + "/" + script.toStdString();
            ScriptBuilder().writeTo(path);
            QCOMPARE(runWithPath(form.Open2, path), QString());
        }
        if (after == "edit") QTest::keyClicks(form.sourcememo, "edit");
        if (after == "new") form.Open1->trigger();
        if (after == "save") QCOMPARE(runWithPath(form.Saveas1, scripts + "/saved.txt"), QString());
        const SaveDialogShown seen = saveAsShows(form);
        QCOMPARE(seen.name, offered);
        if (offered != "*.txt") QCOMPARE(seen.folder, shown(scripts));
        QCOMPARE(seen.title, before.title);
        QCOMPARE(seen.filters, before.filters);
    }
};

KORVEL_SHELL_TEST_MAIN(DocumentStateTest)
#include "document_state_test.moc"
