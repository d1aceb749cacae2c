// The keys of the main window, pressed on the window as a user presses them: the menu
// commands' standard keys, which run each command once through its handler whatever the editor
// would do with them, and the editor's own keys, which only move, select, delete, break lines
// and pass the focus on.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/standard_keys.h"
#include "shell/tform1.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

// Presses every key combination of keys on the window, one after the other.
void press(TForm1& form, const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        QTest::keyClick(form.windowHandle(), keys[i].key(), keys[i].keyboardModifiers());
    }
}

// Types text on the window, a key for each character.
void type(TForm1& form, const char* text) {
    for (; *text != '\0'; ++text) QTest::keyClick(form.windowHandle(), *text);
}

// The first key of a standard command on this platform, as the tests expect it where the
// platforms differ.
QKeySequence platformKey(QKeySequence::StandardKey key) {
    return QKeySequence::keyBindings(key).value(0);
}

// A main window shown and active, with the focus in its editor.
struct ActiveWindow {
    TForm1 form;
    bool ready = false;
    ActiveWindow() {
        form.show();
        // Without a window manager (a bare X server) nobody else activates the window.
        form.activateWindow();
        ready =
            QTest::qWaitForWindowActive(&form) && QApplication::focusWidget() == form.sourcememo;
    }
    void select(int anchor, int caret) {
        form.sourcememo->SendScintilla(SourceMemo::SCI_SETSEL, anchor, caret);
    }
    long zoom() const { return form.sourcememo->SendScintilla(SourceMemo::SCI_GETZOOM); }
};

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

  private slots:
    // The menus show the keys desktop users know, the platform's own where it has them and
    // Ctrl+Shift+S and Ctrl+Q where it has none.
    void menuKeys_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QKeySequence>("shown");
        QTest::addColumn<bool>("dialog");  // the command shows a file dialog
        QTest::newRow("New") << "Open1" << QKeySequence("Ctrl+N") << false;
        QTest::newRow("Open") << "Open2" << QKeySequence("Ctrl+O") << true;
        QTest::newRow("Save") << "Save1" << QKeySequence("Ctrl+S") << true;  // untitled
        QTest::newRow("Save as") << "Saveas1" << QKeySequence("Ctrl+Shift+S") << true;
        QTest::newRow("Exit") << "Exit1" << QKeySequence("Ctrl+Q") << false;
        QTest::newRow("Undo") << "Undo1" << QKeySequence("Ctrl+Z") << false;
        QTest::newRow("Redo") << "Redo1" << platformKey(QKeySequence::Redo) << false;
        QTest::newRow("Cut") << "Cut1" << QKeySequence("Ctrl+X") << false;
        QTest::newRow("Copy") << "Copy1" << QKeySequence("Ctrl+C") << false;
        QTest::newRow("Paste") << "Paste1" << QKeySequence("Ctrl+V") << false;
        QTest::newRow("Select All") << "SelectAll1" << QKeySequence("Ctrl+A") << false;
    }
    // Each of a command's keys, pressed with the focus in the editor, runs the command once,
    // also the keys the editor has bindings of its own for (Ctrl+Z, Shift+Del, Ctrl+Ins).
    void menuKeys() {
        QFETCH(QString, command);
        QFETCH(QKeySequence, shown);
        QFETCH(bool, dialog);
        ActiveWindow window;
        QVERIFY(window.ready);
        auto* action = window.form.findChild<QAction*>(command);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shown);
        const QList<QKeySequence> keys = action->shortcuts();
        QSignalSpy runs(action, &QAction::triggered);
        int pressed = 0;
        for (const QKeySequence& key : keys) {
            ModalScript script;
            if (dialog) script.then<QFileDialog>([](QFileDialog* shown) { cancelDialog(shown); });
            window.form.show();
            window.form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window.form));
            window.form.sourcememo->setFocus();
            press(window.form, key);
            ++pressed;
            QVERIFY2(script.done(), qPrintable(script.failure()));
            QVERIFY2(runs.count() == pressed, qPrintable(key.toString()));
        }
        if (command == "Exit1") QVERIFY(!window.form.isVisible());
    }

    // The editing keys change the text once: the editor does not act on them besides the
    // command, and Undo and Redo take one step each.
    void editingKeysActOnce() {
        ActiveWindow window;
        QVERIFY(window.ready);
        QApplication::clipboard()->setText("xy");
        press(window.form, QKeySequence::Paste);
        QCOMPARE(textOf(window.form), std::string("xy"));
        type(window.form, "z");
        QCOMPARE(textOf(window.form), std::string("xyz"));
        press(window.form, QKeySequence::Undo);
        QCOMPARE(textOf(window.form), std::string("xy"));
        press(window.form, QKeySequence::Undo);
        QCOMPARE(textOf(window.form), std::string());
        press(window.form, platformKey(QKeySequence::Redo));
        QCOMPARE(textOf(window.form), std::string("xy"));
        press(window.form, QKeySequence::SelectAll);
        press(window.form, QKeySequence::Cut);
        QCOMPARE(textOf(window.form), std::string());
        QCOMPARE(QApplication::clipboard()->text(), QString("xy"));
    }

    // Undo's and Redo's keys work after the Edit menu was last opened with nothing to undo or
    // redo: the menu left both disabled, and a disabled command takes no key.
    void undoKeysAfterTheMenuFoundNothing() {
        ActiveWindow window;
        QVERIFY(window.ready);
        window.form.Edit1->popup(window.form.mapToGlobal(QPoint(0, 0)));
        QVERIFY(!window.form.Undo1->isEnabled());
        QVERIFY(!window.form.Redo1->isEnabled());
        QTest::keyClick(window.form.Edit1, Qt::Key_Escape);
        // The offscreen platform leaves the closed menu the active window; a desktop gives the
        // activation back to the main window.
        window.form.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window.form);
        type(window.form, "ab");
        press(window.form, QKeySequence::Undo);
        QCOMPARE(textOf(window.form), std::string());
        press(window.form, platformKey(QKeySequence::Redo));
        QCOMPARE(textOf(window.form), std::string("ab"));
    }

    // Ctrl+Tab and Ctrl+Shift+Tab take the focus from the editor to the next and the previous
    // control; Tab from another control brings it into the editor, where Tab then types a TAB.
    void focusKeys() {
        ActiveWindow window;
        QVERIFY(window.ready);
        auto* next = new QLineEdit(window.form.centralWidget());
        auto* previous = new QLineEdit(window.form.centralWidget());
        next->move(0, 300);
        previous->move(0, 330);
        next->show();
        previous->show();
        window.form.sourcememo->setFocus();
        press(window.form, QKeySequence(Qt::CTRL | Qt::Key_Tab));
        QCOMPARE(QApplication::focusWidget(), next);
        window.form.sourcememo->setFocus();
        QTest::keyClick(window.form.windowHandle(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
        QTest::keyClick(window.form.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.form.sourcememo);
        QTest::keyClick(window.form.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.form.sourcememo);
        QCOMPARE(textOf(window.form), std::string("\t"));
        QVERIFY(next->text().isEmpty() && previous->text().isEmpty());
    }

    // The editor's bindings that change the text in ways no menu offers are gone: with "aB" of
    // "de\r\naBc" selected, none of these keys changes the text, the clipboard, the zoom or
    // typing (Ins switched to overtyping). Ctrl++ and Ctrl+- are View > Zoom In and Zoom Out.
    void removedKeys_data() {
        QTest::addColumn<QKeySequence>("key");
        for (const char* key : {"Ctrl+U", "Ctrl+Shift+U", "Ctrl+D", "Ctrl+L", "Ctrl+Shift+L",
                                "Ctrl+T", "Ctrl+Shift+T", "Ins"}) {
            QTest::newRow(key) << QKeySequence(key);
        }
    }
    void removedKeys() {
        QFETCH(QKeySequence, key);
        ActiveWindow window;
        QVERIFY(window.ready);
        QApplication::clipboard()->setText("clip");
        window.form.sourcememo->setBytes("de\r\naBc");
        window.select(4, 6);
        press(window.form, key);
        QCOMPARE(textOf(window.form), std::string("de\r\naBc"));
        QCOMPARE(QApplication::clipboard()->text(), QString("clip"));
        QCOMPARE(window.zoom(), 0L);
        press(window.form, QKeySequence(Qt::Key_Right));
        type(window.form, "x");
        QCOMPARE(textOf(window.form), std::string("de\r\naBxc"));
    }

    // The keys that stay with the editor: caret movement, selection, deletion with Backspace
    // and Delete, Enter. The caret starts after "one" of "one two\r\nthree".
    void plainKeys_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("Backspace")
            << QKeySequence(Qt::Key_Backspace) << QByteArray("on two\r\nthree");
        QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << QByteArray("onetwo\r\nthree");
        QTest::newRow("Ctrl+Backspace")
            << QKeySequence(Qt::CTRL | Qt::Key_Backspace) << QByteArray(" two\r\nthree");
        QTest::newRow("Shift+End, Delete")
            << QKeySequence("Shift+End, Del") << QByteArray("one\r\nthree");
        QTest::newRow("Down, Home, Enter")
            << QKeySequence("Down, Home, Return") << QByteArray("one two\r\n\r\nthree");
        QTest::newRow("Ctrl+Shift+Left, Backspace")
            << QKeySequence("Ctrl+Shift+Left, Backspace") << QByteArray(" two\r\nthree");
        QTest::newRow("Ctrl+End, Shift+Up, Delete")
            << QKeySequence("Ctrl+End, Shift+Up, Del") << QByteArray("one t");
    }
    void plainKeys() {
        QFETCH(QKeySequence, keys);
        QFETCH(QByteArray, text);
        ActiveWindow window;
        QVERIFY(window.ready);
        window.form.sourcememo->setBytes("one two\r\nthree");
        window.select(3, 3);
        press(window.form, keys);
        QCOMPARE(textOf(window.form), text.toStdString());
    }

    // Replace has no key in a plain X11 session; the one users know stands in for it.
    void replaceKey() {
        QCOMPARE(standardKeys(QKeySequence::Replace).value(0), QKeySequence("Ctrl+H"));
    }
};

KORVEL_SHELL_TEST_MAIN(KeysTest)
#include "keys_test.moc"
