// The main window itself: its menu, the size rule of its editor, and the editor's behaviour
// as a plain editor of bytes with undo and the clipboard.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

// Opens the Edit menu as a user would and reads whether command is offered there.
bool offered(TForm1& form, const QAction* command) {
    form.Edit1->popup(form.mapToGlobal(QPoint(0, 0)));
    const bool enabled = command->isEnabled();
    form.Edit1->hide();
    return enabled;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void menus_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        // name=caption and the key, if any; "!" before a disabled one
        QTest::addColumn<QStringList>("items");
        QTest::newRow("File") << "File1"
                              << "&File"
                              << QStringList{"Open1=&New",
                                             "Open2=&Open",
                                             "Save1=&Save",
                                             "Saveas1=Save &as",
                                             "N4=-",
                                             "ConstantsTable1=Cons&tants Table...",
                                             "N5=-",
                                             "Exit1=E&xit"};
        QTest::newRow("Edit") << "Edit1"
                              << "&Edit"
                              << QStringList{"Undo1=&Undo",
                                             "Redo1=&Redo",
                                             "N3=-",
                                             "Cut1=C&ut",
                                             "Copy1=&Copy",
                                             "Paste1=&Paste",
                                             "SelectAll1=Se&lect All",
                                             "N6=-",
                                             "Find1=&Find...",
                                             "FindNext1=Find &Next",
                                             "FindPrevious1=Find &Previous",
                                             "Replace1=&Replace...",
                                             "GoToLine1=&Go to Line...",
                                             "NextUnknown1=Next &Unknown Code",
                                             "PreviousUnknown1=Previous Unknown Code"};
        QTest::newRow("Help") << "Help1"
                              << "&Help" << QStringList{"!Help2=H&elp", "N2=-", "About1=A&bout..."};
    }
    void menus() {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, items);
        TForm1 form;
        auto* bar = form.findChild<QMenuBar*>("MainMenu1");
        QVERIFY(bar);
        auto* shown = form.findChild<QMenu*>(menu);
        QVERIFY(shown && bar->actions().contains(shown->menuAction()));
        QCOMPARE(shown->title(), title);
        QStringList actual;
        for (const QAction* action : shown->actions()) {
            // The keys, which differ between platforms, have tests of their own.
            const QString caption = action->isSeparator() ? "-" : action->text();
            actual << (action->isEnabled() ? "" : "!") + action->objectName() + "=" + caption;
        }
        QCOMPARE(actual, items);
    }

    // The outer size is the area below the menu bar plus the margins, so the editor fills that
    // area exactly, scroll bars included: 792 x 555 at the normal 800 x 600. (So without the
    // status bar; document_state_test has the rule with it.)
    void editorFillsTheWindow() {
        TForm1 form;
        form.statusBar()->hide();
        form.show();
        QCOMPARE(form.WidthMargin, 8);
        QCOMPARE(form.HeightMargin, 45);
        form.setOuterSize(QSize(800, 600));
        QCOMPARE(form.sourcememo->geometry(), QRect(0, 0, 792, 555));
        for (const QSize outer : {QSize(300, 200), QSize(1000, 700)}) {
            form.setOuterSize(outer);
            QCOMPARE(form.sourcememo->size(), outer - QSize(8, 45));
            QCOMPARE(form.sourcememo->size(), form.centralWidget()->size());
        }
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
        QCOMPARE(form.sourcememo->size(), form.centralWidget()->size());
        QCOMPARE(form.sourcememo->size(), QSize(form.OuterWidth() - 8, form.OuterHeight() - 45));
    }

    void startsAtNormalSizeCentred() {
        TForm1 form;
        QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), QSize(800, 600));
        QCOMPARE(form.sourcememo->size(), QSize(792, 555 - form.statusBar()->height()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
    }

    // Enter inserts CR LF and Tab one TAB in place of the selection, leaving the spaces after it
    // alone (the editor's own Tab turned "    x" into a TAB and "x"); Shift+Tab changes nothing.
    // The focus stays in the editor, the only control, also on Ctrl+Tab and Ctrl+Shift+Tab.
    void keys_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("typed");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Enter") << QByteArray("ab") << 1 << 1 << int(Qt::Key_Return) << none
                               << QByteArray("a\r\nb");
        QTest::newRow("Tab") << QByteArray("ab") << 1 << 1 << int(Qt::Key_Tab) << none
                             << QByteArray("a\tb");
        QTest::newRow("Tab over a selection")
            << QByteArray("abc\r\nd") << 1 << 5 << int(Qt::Key_Tab) << none << QByteArray("a\td");
        QTest::newRow("Tab before spaces")
            << QByteArray("    x") << 0 << 0 << int(Qt::Key_Tab) << none << QByteArray("\t    x");
        QTest::newRow("Shift+Tab after TABs")
            << QByteArray("\t\tx") << 2 << 2 << int(Qt::Key_Backtab) << shift
            << QByteArray("\t\tx");
        QTest::newRow("Shift+Tab over lines")
            << QByteArray("\ta\r\n        b") << 0 << 13 << int(Qt::Key_Backtab) << shift
            << QByteArray("\ta\r\n        b");
        QTest::newRow("Ctrl+Tab") << QByteArray("ab") << 1 << 1 << int(Qt::Key_Tab) << ctrl
                                  << QByteArray("ab");
        QTest::newRow("Ctrl+Shift+Tab") << QByteArray("ab") << 1 << 1 << int(Qt::Key_Backtab)
                                        << (ctrl | shift) << QByteArray("ab");
    }
    void keys() {
        QFETCH(QByteArray, text);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, typed);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.sourcememo);
        form.sourcememo->setBytes(text.toStdString());
        form.sourcememo->SendScintilla(SourceMemo::SCI_SETSEL, anchor, caret);
        QTest::keyClick(form.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(textOf(form), typed.toStdString());
        QCOMPARE(QApplication::focusWidget(), form.sourcememo);
    }

    // Every byte value is one character of the editor and comes back out unchanged.
    void editorHoldsBytes() {
        TForm1 form;
        std::string all;
        for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
        form.sourcememo->setBytes(all);
        QCOMPARE(textOf(form), all);
        QCOMPARE(form.sourcememo->length(), 256);
    }

    // Undo is offered after an edit, Redo after an undo, and neither for a fresh text.
    void undoOfferedOnlyAfterAnEdit() {
        TForm1 form;
        form.show();
        QVERIFY(!offered(form, form.Undo1));
        QVERIFY(!offered(form, form.Redo1));
        QTest::keyClicks(form.sourcememo, "typed");
        QVERIFY(offered(form, form.Undo1));
        QVERIFY(!offered(form, form.Redo1));
        form.Undo1->trigger();
        QCOMPARE(textOf(form), std::string());
        QVERIFY(offered(form, form.Redo1));
        form.Redo1->trigger();
        QCOMPARE(textOf(form), std::string("typed"));
        QVERIFY(!offered(form, form.Redo1));
        form.Undo1->trigger();
        QTest::keyClicks(form.sourcememo, "again");
        QVERIFY(!offered(form, form.Redo1));
        ModalScript discard;
        discard.then<QMessageBox>(
            discardChanges);
        form.Open1->trigger();
        QVERIFY2(discard.done(), qPrintable(discard.failure()));
        QVERIFY(!offered(form, form.Undo1));
    }

    // Cut, Copy, Paste and Select All work on the editor; bytes above 127 survive the trip
    // through the clipboard, which holds them as the Western characters they show.
    void clipboardCommands() {
        TForm1 form;
        form.show();
        const std::string text = "one \xa0\x80\xff two";
        form.sourcememo->setBytes(text);
        form.SelectAll1->trigger();
        form.Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringView(u"one \u00A0\u20AC\u00FF two").toString());
        form.Cut1->trigger();
        QCOMPARE(textOf(form), std::string());
        form.Paste1->trigger();
        form.Paste1->trigger();
        QCOMPARE(textOf(form), text + text);
        for (QAction* action : {form.Cut1, form.Copy1, form.Paste1, form.SelectAll1}) {
            QVERIFY(action->isEnabled());
        }
    }
};

KORVEL_SHELL_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
