// The main window itself: its menu, the size rule of its editor, and the editor's behaviour
// as a plain editor of bytes with undo and the clipboard.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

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
        QTest::addColumn<QStringList>("items");  // name=caption, "!" before a disabled one
        QTest::newRow("File") << "File1"
                              << "&File"
                              << QStringList{"Open1=&New",       "Open2=&Open", "Save1=&Save",
                                             "Saveas1=Save &as", "N5=-",        "Exit1=E&xit"};
        QTest::newRow("Edit") << "Edit1"
                              << "&Edit" << QStringList{"Undo1=&Undo",
                                                        "Redo1=&Redo",
                                                        "N3=-",
                                                        "Cut1=C&ut",
                                                        "Copy1=&Copy",
                                                        "Paste1=&Paste",
                                                        "SelectAll1=Se&lect All"};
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
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
            const QString caption = action->isSeparator() ? "-" : action->text();
            actual << (action->isEnabled() ? "" : "!") + action->objectName() + "=" + caption;
        }
        QCOMPARE(actual, items);
    }

    // The outer size is the area below the menu bar plus the margins, so the editor fills that
    // area exactly, scroll bars included: 792 x 555 at the normal 800 x 600.
    void editorFillsTheWindow() {
        TForm1 form;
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
        QCOMPARE(form.sourcememo->size(), QSize(792, 555));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
    }

    // Enter inserts CR LF; Tab never inserts a TAB and the focus stays in the only control.
    void keys() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.sourcememo);
        QTest::keyClicks(form.sourcememo, "ab");
        QTest::keyClick(form.sourcememo, Qt::Key_Return);
        QTest::keyClick(form.sourcememo, Qt::Key_Tab);
        QCOMPARE(textOf(form), std::string("ab\r\n"));
        QCOMPARE(QApplication::focusWidget(), form.sourcememo);
        QTest::keyClicks(form.sourcememo, "\tc");
        QTest::keyClick(form.sourcememo, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(textOf(form), std::string("ab\r\nc"));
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
        form.Open1->trigger();
        QVERIFY(!offered(form, form.Undo1));
    }

    // Cut, Copy, Paste and Select All work on the editor; bytes above 127 survive the trip
    // through the clipboard.
    void clipboardCommands() {
        TForm1 form;
        form.show();
        const std::string text = "one \xa0\x80\xff two";
        form.sourcememo->setBytes(text);
        form.SelectAll1->trigger();
        form.Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(text));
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
