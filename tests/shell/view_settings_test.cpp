// The View menu of the main window: what each item does to the editor and the window, its
// keys, the classic look, and the character set in which the editor's bytes are shown, typed,
// pasted and copied.

#include "shell/view_settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "shell/character_set.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "shell/western_font.h"
#include "shell/window_font.h"
#include "modal_script.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

constexpr int kLineNumberMargin = 0;
constexpr int kFoldMargin = 2;

long send(const TForm1& form, unsigned message, unsigned long wParam = 0, long lParam = 0) {
    return form.sourcememo->SendScintilla(message, wParam, lParam);
}

int marginWidth(const TForm1& form, int margin) {
    return static_cast<int>(send(form, QsciScintillaBase::SCI_GETMARGINWIDTHN, margin));
}

int zoomOf(const TForm1& form) {
    return static_cast<int>(send(form, QsciScintillaBase::SCI_GETZOOM));
}

// The family the editor's text is drawn in.
QString editorFamily(const TForm1& form, int style = QsciScintillaBase::STYLE_DEFAULT) {
    char name[256] = {};
    form.sourcememo->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                                   static_cast<unsigned long>(style), name);
    return QString::fromLatin1(name);
}

QFont fixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kWindowFontPixels);
    return font;
}

QAction* item(const TForm1& form, const char* name) {
    auto* action = form.findChild<QAction*>(name);
    if (action == nullptr) qFatal("no item %s", name);
    return action;
}

// The line-number margin is wide enough for the last line's number.
bool numbersFit(const TForm1& form) {
    const QByteArray last = QByteArray::number(send(form, QsciScintillaBase::SCI_GETLINECOUNT));
    const long needed = form.sourcememo->SendScintilla(
        QsciScintillaBase::SCI_TEXTWIDTH,
        static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER), last.constData());
    return marginWidth(form, kLineNumberMargin) > needed;
}

// Chooses a character set in View > Character Set.
void chooseSet(TForm1& form, const QString& name) { item(form, name.toLatin1())->trigger(); }

void paste(TForm1& form, const QString& text) {
    QApplication::clipboard()->setText(text);
    form.Paste1->trigger();
}

void type(TForm1& form, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, form.sourcememo, Qt::Key_unknown, text, Qt::NoModifier);
}

// Drags text from another program onto the editor and drops it there; true when the editor
// took it.
bool drop(TForm1& form, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(form.sourcememo->viewport()->width() / 2, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.sourcememo->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.sourcememo->viewport(), &dropped);
    return dropped.isAccepted();
}

void commit(TForm1& form, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(form.sourcememo, &event);
}

// A form with the text shown and nothing selected.
struct ShownForm {
    TForm1 form;
    explicit ShownForm(std::string_view text = {}) {
        form.show();
        form.sourcememo->setBytes(text);
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the window is not active: its keys go nowhere");
    }
};

// What the editor shows of its text, without the caret or the margins.
QImage shownText(TForm1& form) {
    form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE, 0L);  // invisible
    for (int margin = 0; margin < 5; ++margin) form.sourcememo->setMarginWidth(margin, 0);
    QApplication::processEvents();
    return form.sourcememo->viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
}

// How far apart two renderings are, against the ink of the second: 0 for the same pixels.
double difference(const QImage& shown, const QImage& expected) {
    const uchar background =
        expected.pixelColor(expected.width() - 1, expected.height() - 1).value();
    double apart = 0;
    double ink = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const int want = qGray(expected.pixel(x, y));
            apart += std::abs(qGray(shown.pixel(x, y)) - want);
            ink += std::abs(want - background);
        }
    }
    return ink == 0 ? apart : apart / ink;
}

// A glyph's outline filled in black on white, at its place on the baseline.
QImage filled(const QPainterPath& outline) {
    QImage image(300, 300, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(50, 250);
    painter.fillPath(outline, Qt::black);
    return image;
}

}  // namespace

class ViewSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    // A window given its outer size before it shows gets it with a status bar too, however
    // often it is given; the status bar's height then comes off the editor.
    void outerSizeOfAHiddenWindowWithAStatusBar() {
        TForm1 form;
        form.statusBar()->show();
        for (const QSize outer : {QSize(800, 600), QSize(800, 600), QSize(300, 200)}) {
            form.setOuterSize(outer);
            QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), outer);
        }
        form.show();
        QCOMPARE(form.sourcememo->size(), QSize(292, 155 - form.statusBar()->height()));
        QCOMPARE(form.sourcememo->size(), form.centralWidget()->size());
    }

    // The View menu stands between Edit and Help, with its items, their keys and their
    // defaults; the character sets exclude each other.
    void menu() {
        TForm1 form;
        QStringList menus;
        for (const QAction* action : form.MainMenu1->actions())
            menus << action->menu()->objectName();
        QCOMPARE(menus, QStringList({"File1", "Edit1", "View1", "Help1"}));
        QCOMPARE(form.View1->title(), QString("&View"));
        QStringList items;
        for (const QAction* action : form.View1->actions()) {
            const QString name =
                action->menu() ? action->menu()->objectName() : action->objectName();
            QString shown = name + "=" + (action->isSeparator() ? "-" : action->text());
            if (action->isCheckable()) shown += action->isChecked() ? " [x]" : " [ ]";
            for (const QKeySequence& key : action->shortcuts()) shown += " " + key.toString();
            items << shown;
        }
        QCOMPARE(items, QStringList({"SyntaxColouring1=&Syntax Colouring [x]",
                                     "LineNumbers1=&Line Numbers [x]",
                                     "FoldBlocks1=&Fold Blocks [x]", "ViewN1=-",
                                     "ZoomIn1=Zoom &In Ctrl++ Ctrl+=", "ZoomOut1=Zoom &Out Ctrl+-",
                                     "NormalSize1=&Normal Size Ctrl+0", "ViewN2=-",
                                     "StatusBar1=Status &Bar [x]", "ClassicLook1=&Classic Look [ ]",
                                     "ViewN4=-", "ByteOffsets1=By&te Offsets [ ]",
                                     "Bytes1=B&ytes [ ]", "ViewN3=-",
                                     "CharacterSet1=Character &Set"}));
        auto* sets = form.findChild<QMenu*>("CharacterSet1");
        QVERIFY(sets && sets->menuAction() == form.View1->actions().last());
        QStringList choices;
        for (const QAction* action : sets->actions()) {
            choices << action->objectName() + "=" + action->text() +
                           (action->isChecked() ? " [x]" : " [ ]");
        }
        QCOMPARE(choices,
                 QStringList({"Western1=&Western (Windows-1252) [x]", "Utf81=&UTF-8 [ ]"}));
        item(form, "Utf81")->trigger();
        QVERIFY(item(form, "Utf81")->isChecked());
        QVERIFY(!item(form, "Western1")->isChecked());
        item(form, "Utf81")->trigger();  // a chosen set stays chosen
        QVERIFY(item(form, "Utf81")->isChecked());
    }

    // At start the editor shows line numbers and a fold margin that folds on a click, at the
    // normal size, in the Western copy of the system's fixed-width font at the window font's
    // size, and the window shows its status bar.
    void defaults() {
        ShownForm shown;
        TForm1& form = shown.form;
        QVERIFY(marginWidth(form, kLineNumberMargin) > 0);
        QCOMPARE(send(form, QsciScintillaBase::SCI_GETMARGINTYPEN, kLineNumberMargin),
                 long(QsciScintillaBase::SC_MARGIN_NUMBER));
        QVERIFY(marginWidth(form, kFoldMargin) > 0);
        QCOMPARE(send(form, QsciScintillaBase::SCI_GETMARGINTYPEN, kFoldMargin),
                 long(QsciScintillaBase::SC_MARGIN_SYMBOL));
        QCOMPARE(
            static_cast<unsigned>(send(form, QsciScintillaBase::SCI_GETMARGINMASKN, kFoldMargin)),
            static_cast<unsigned>(QsciScintillaBase::SC_MASK_FOLDERS));
        QVERIFY(send(form, QsciScintillaBase::SCI_GETMARGINSENSITIVEN, kFoldMargin) != 0);
        for (const int margin : {1, 3, 4}) QCOMPARE(marginWidth(form, margin), 0);
        QCOMPARE(zoomOf(form), 0);
        QVERIFY(form.statusBar()->isVisible());
        QCOMPARE(editorFamily(form), westernFontFamily(fixedFont()));
        QCOMPARE(editorFamily(form, QsciScintillaBase::STYLE_LINENUMBER), editorFamily(form));
        QCOMPARE(send(form, QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL,
                      QsciScintillaBase::STYLE_DEFAULT),
                 825L);  // 11 pixels
        const QFontMetrics metrics{QFont(editorFamily(form))};
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
        QCOMPARE(send(form, QsciScintillaBase::SCI_GETCODEPAGE), 0L);
        QVERIFY(form.viewSettings->colouringShown());
    }

    // Each item turns off what it names and back on.
    void toggles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("what");  // a margin, or -1 for the status bar
        QTest::newRow("Line Numbers") << "LineNumbers1" << kLineNumberMargin;
        QTest::newRow("Fold Blocks") << "FoldBlocks1" << kFoldMargin;
        QTest::newRow("Status Bar") << "StatusBar1" << -1;
    }
    void toggles() {
        QFETCH(QString, name);
        QFETCH(int, what);
        ShownForm shown("one\r\ntwo");
        TForm1& form = shown.form;
        const auto isOn = [&] {
            return what < 0 ? form.statusBar()->isVisible() : marginWidth(form, what) > 0;
        };
        QAction* toggle = item(form, name.toLatin1());
        QVERIFY(isOn());
        toggle->trigger();
        QVERIFY(!toggle->isChecked());
        QVERIFY(!isOn());
        toggle->trigger();
        QVERIFY(toggle->isChecked());
        QVERIFY(isOn());
        QCOMPARE(textOf(form), std::string("one\r\ntwo"));
    }

    // A click in the fold margin folds the block of the line, once the lines have fold levels
    // (which the colouring sets).
    void foldMarginFolds() {
        ShownForm shown("head {\r\n\tbody\r\n}\r\nafter");
        TForm1& form = shown.form;
        constexpr int base = QsciScintillaBase::SC_FOLDLEVELBASE;
        const int levels[] = {base | QsciScintillaBase::SC_FOLDLEVELHEADERFLAG, base + 1, base + 1,
                              base};
        for (unsigned long line = 0; line < 4; ++line) {
            form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, line,
                                           long(levels[line]));
        }
        const int lineHeight = static_cast<int>(send(form, QsciScintillaBase::SCI_TEXTHEIGHT, 0));
        const QPoint onHead(
            marginWidth(form, kLineNumberMargin) + marginWidth(form, kFoldMargin) / 2,
            lineHeight / 2);
        QTest::mouseClick(form.sourcememo->viewport(), Qt::LeftButton, {}, onHead);
        QTRY_VERIFY(send(form, QsciScintillaBase::SCI_GETLINEVISIBLE, 1) == 0);
        QVERIFY(send(form, QsciScintillaBase::SCI_GETLINEVISIBLE, 3) != 0);
        QTest::mouseClick(form.sourcememo->viewport(), Qt::LeftButton, {}, onHead);
        QTRY_VERIFY(send(form, QsciScintillaBase::SCI_GETLINEVISIBLE, 1) != 0);
        QCOMPARE(textOf(form), std::string("head {\r\n\tbody\r\n}\r\nafter"));
    }

    // Syntax Colouring hands each change to the colouring switch.
    void colouringSwitch() {
        TForm1 form;
        QList<bool> calls;
        form.viewSettings->setColouringSwitch([&calls](bool on) { calls << on; });
        item(form, "SyntaxColouring1")->trigger();
        item(form, "SyntaxColouring1")->trigger();
        QCOMPARE(calls, QList<bool>({true, false, true}));
    }

    // The line numbers' margin fits the last line's number as the text grows and shrinks by
    // digits, whether it is typed, loaded (with no change notices) or cleared.
    void lineNumbersFitTheText() {
        ShownForm shown("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
        TForm1& form = shown.form;
        QTRY_VERIFY(numbersFit(form));
        const int oneDigit = marginWidth(form, kLineNumberMargin);

        form.sourcememo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClick(form.sourcememo, Qt::Key_Return);
        QTRY_VERIFY(marginWidth(form, kLineNumberMargin) > oneDigit);
        QVERIFY(numbersFit(form));
        const int twoDigits = marginWidth(form, kLineNumberMargin);

        std::string lines;
        for (int line = 0; line < 12345; ++line) lines += "line\r\n";
        {
            SourceMemo::FreshText fresh(*form.sourcememo);
            form.sourcememo->setBytes(lines);
        }
        QTRY_VERIFY(numbersFit(form));
        QVERIFY(marginWidth(form, kLineNumberMargin) > twoDigits);

        form.Open1->trigger();
        QTRY_COMPARE(marginWidth(form, kLineNumberMargin), oneDigit);
    }

    // The zoom keys of the window run the zoom items, even with the editor focused.
    void zoomKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("zoom");  // after two presses from 3
        QTest::newRow("Ctrl++") << "ZoomIn1" << int(Qt::Key_Plus) << 5;
        QTest::newRow("Ctrl+=") << "ZoomIn1" << int(Qt::Key_Equal) << 5;
        QTest::newRow("Ctrl+-") << "ZoomOut1" << int(Qt::Key_Minus) << 1;
        QTest::newRow("Ctrl+0") << "NormalSize1" << int(Qt::Key_0) << 0;
    }
    void zoomKeys() {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, zoom);
        ShownForm shown("text");
        TForm1& form = shown.form;
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.sourcememo);
        form.sourcememo->zoomTo(3);
        QSignalSpy triggered(item(form, name.toLatin1()), &QAction::triggered);
        QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier);
        QTest::keyClick(&form, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(zoomOf(form), zoom);
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(textOf(form), std::string("text"));
    }

    // Zooming stops at Scintilla's limits, where the item that would pass them is disabled; the
    // line numbers grow and shrink with the zoom.
    void zoomLimits() {
        ShownForm shown("text");
        TForm1& form = shown.form;
        const int normalWidth = marginWidth(form, kLineNumberMargin);
        for (int press = 0; press < 40; ++press)
            QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(zoomOf(form), 20);
        QVERIFY(!item(form, "ZoomIn1")->isEnabled());
        QVERIFY(marginWidth(form, kLineNumberMargin) > normalWidth);
        QVERIFY(numbersFit(form));
        for (int press = 0; press < 40; ++press)
            QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(zoomOf(form), -10);
        QVERIFY(!item(form, "ZoomOut1")->isEnabled());
        QVERIFY(item(form, "ZoomIn1")->isEnabled());
        QVERIFY(marginWidth(form, kLineNumberMargin) < normalWidth);
        item(form, "NormalSize1")->trigger();
        QCOMPARE(zoomOf(form), 0);
        QCOMPARE(marginWidth(form, kLineNumberMargin), normalWidth);
        QVERIFY(item(form, "ZoomOut1")->isEnabled());
    }

    // The access keys of the View menu, typed on the window, run its items.
    void accessKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("L") << int(Qt::Key_L) << "LineNumbers1";
        QTest::newRow("F") << int(Qt::Key_F) << "FoldBlocks1";
        QTest::newRow("I") << int(Qt::Key_I) << "ZoomIn1";
        QTest::newRow("O") << int(Qt::Key_O) << "ZoomOut1";
        QTest::newRow("N") << int(Qt::Key_N) << "NormalSize1";
        QTest::newRow("B") << int(Qt::Key_B) << "StatusBar1";
        QTest::newRow("C") << int(Qt::Key_C) << "ClassicLook1";
    }
    void accessKeys() {
        QFETCH(int, key);
        QFETCH(QString, name);
        ShownForm shown;
        TForm1& form = shown.form;
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QSignalSpy triggered(item(form, name.toLatin1()), &QAction::triggered);
        QTest::keyClick(&form, Qt::Key_V, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), form.View1);
        QTest::keyClick(form.View1, Qt::Key(key));
        QCOMPARE(triggered.count(), 1);
        QTRY_VERIFY(!form.View1->isVisible());
    }

    // The editor fills the area between the menu bar and the status bar, or the window's bottom
    // without it, and is the outer size less 8 by 45 in both states, at every size and after
    // every toggle.
    void sizeRule_data() {
        QTest::addColumn<bool>("statusBar");
        QTest::newRow("status bar shown") << true;
        QTest::newRow("status bar hidden") << false;
    }
    void sizeRule() {
        QFETCH(bool, statusBar);
        ShownForm shown;
        TForm1& form = shown.form;
        const auto bottoms = [&form, statusBar] {
            const int editor =
                form.sourcememo->mapTo(&form, QPoint(0, form.sourcememo->height())).y();
            return editor == (statusBar ? form.statusBar()->geometry().top() : form.height());
        };
        const auto check = [&form, statusBar](const char* when) {
            const QRect editor(form.sourcememo->mapTo(&form, QPoint(0, 0)),
                               form.sourcememo->size());
            const int bottom = statusBar ? form.statusBar()->geometry().top() : form.height();
            QVERIFY2(form.statusBar()->isVisible() == statusBar, when);
            QVERIFY2(editor.top() == form.MainMenu1->geometry().bottom() + 1, when);
            QVERIFY2(editor.bottom() + 1 == bottom, when);
            QVERIFY2(editor.width() == form.width(), when);
            // The outer size holds the status bar: a shown one takes its height off the editor.
            const int status = statusBar ? form.statusBar()->height() : 0;
            QVERIFY2(form.sourcememo->size() ==
                         QSize(form.OuterWidth() - 8, form.OuterHeight() - 45 - status),
                     when);
        };
        if (!statusBar) item(form, "StatusBar1")->trigger();
        QTRY_VERIFY(bottoms());
        check("after the toggle");
        for (const QSize outer : {QSize(800, 600), QSize(300, 200), QSize(1000, 700)}) {
            form.setOuterSize(outer);
            const int status = statusBar ? form.statusBar()->height() : 0;
            QCOMPARE(form.sourcememo->size(), outer - QSize(8, 45 + status));
            check("after a resize");
        }
        // Toggled twice at a size: the editor follows both times.
        item(form, "StatusBar1")->trigger();
        QTRY_VERIFY(!bottoms());
        item(form, "StatusBar1")->trigger();
        QTRY_VERIFY(bottoms());
        check("after two toggles");
    }

    // The classic look shows the text in the window font without colouring or margins, and
    // leaving it brings back what was chosen before, whatever that was.
    void classicLook_data() {
        QTest::addColumn<bool>("lineNumbers");
        QTest::addColumn<bool>("colouring");
        QTest::newRow("all on") << true << true;
        QTest::newRow("line numbers and colouring off") << false << false;
    }
    void classicLook() {
        QFETCH(bool, lineNumbers);
        QFETCH(bool, colouring);
        ShownForm shown("text");
        TForm1& form = shown.form;
        QList<bool> calls;
        form.viewSettings->setColouringSwitch([&calls](bool on) { calls << on; });
        if (!lineNumbers) item(form, "LineNumbers1")->trigger();
        if (!colouring) item(form, "SyntaxColouring1")->trigger();
        const QString normalFamily = editorFamily(form);
        calls.clear();

        item(form, "ClassicLook1")->trigger();
        QVERIFY(form.viewSettings->classicLook());
        for (int margin = 0; margin < 5; ++margin) QCOMPARE(marginWidth(form, margin), 0);
        QCOMPARE(editorFamily(form), westernFontFamily(windowFont()));
        QVERIFY(editorFamily(form) != normalFamily);
        QCOMPARE(calls, colouring ? QList<bool>{false} : QList<bool>{});
        for (const char* name : {"SyntaxColouring1", "LineNumbers1", "FoldBlocks1"}) {
            QVERIFY(!item(form, name)->isEnabled());
        }
        QVERIFY(form.statusBar()->isVisible());
        calls.clear();

        item(form, "ClassicLook1")->trigger();
        QVERIFY(!form.viewSettings->classicLook());
        QCOMPARE(marginWidth(form, kLineNumberMargin) > 0, lineNumbers);
        QVERIFY(marginWidth(form, kFoldMargin) > 0);
        QCOMPARE(editorFamily(form), normalFamily);
        QCOMPARE(calls, colouring ? QList<bool>{true} : QList<bool>{});
        QCOMPARE(form.viewSettings->colouringShown(), colouring);
        QCOMPARE(item(form, "LineNumbers1")->isChecked(), lineNumbers);
        QCOMPARE(textOf(form), std::string("text"));
    }

    // In UTF-8 the editor reads its bytes as UTF-8 in the fixed-width font itself, in either
    // look; the classic look keeps the set.
    void utf8Font() {
        TForm1 form;
        item(form, "Utf81")->trigger();
        QCOMPARE(send(form, QsciScintillaBase::SCI_GETCODEPAGE),
                 long(QsciScintillaBase::SC_CP_UTF8));
        QCOMPARE(editorFamily(form), QFontInfo(fixedFont()).family());
        item(form, "ClassicLook1")->trigger();
        QCOMPARE(editorFamily(form), QFontInfo(windowFont()).family());
        QVERIFY(item(form, "Utf81")->isChecked());
        item(form, "Western1")->trigger();
        QCOMPARE(send(form, QsciScintillaBase::SCI_GETCODEPAGE), 0L);
        QCOMPARE(editorFamily(form), westernFontFamily(windowFont()));
    }

    // Western shows the bytes 0x80 to 0x9F as the characters Windows-1252 has there, as the
    // editor shows those characters in UTF-8; its undefined bytes show, each differently.
    void westernShowsWindows1252() {
        std::string western;
        std::string utf8;
        for (int byte = 0x80; byte < 0xA0; ++byte) {
            if (isUndefinedWestern(static_cast<unsigned char>(byte))) continue;
            western.push_back(static_cast<char>(byte));
            utf8 += decodeText(CharacterSet::kWestern, western.substr(western.size() - 1))
                        .toStdString();
        }
        ShownForm shown(western);
        TForm1& form = shown.form;
        const QImage asWestern = shownText(form);
        item(form, "Utf81")->trigger();
        form.sourcememo->setBytes(utf8);
        const QImage asUtf8 = shownText(form);
        // The same glyphs, drawn from a copy of the font: only their edges may differ (by about a
        // fifth of their ink, where other characters differ by more than all of it).
        QVERIFY2(difference(asWestern, asUtf8) < 0.5,
                 qPrintable(QString::number(difference(asWestern, asUtf8))));
        // The measure tells other characters apart.
        form.sourcememo->setBytes(utf8.substr(3) + utf8.substr(0, 3));
        QVERIFY(difference(asWestern, shownText(form)) > 1);

        item(form, "Western1")->trigger();
        QList<QImage> undefined;
        for (const char byte : {'\x81', '\x8d', '\x8f', '\x90', '\x9d', ' '}) {
            form.sourcememo->setBytes(std::string(1, byte));
            undefined << shownText(form);
        }
        for (qsizetype one = 0; one < undefined.size(); ++one) {
            for (qsizetype other = one + 1; other < undefined.size(); ++other) {
                QVERIFY(undefined[one] != undefined[other]);
            }
        }
    }

    // The Western copy of a font draws each code point from 0x20 to 0xFF as its Windows-1252
    // character in the original font, and has no glyph for the undefined bytes.
    void westernFont_data() {
        QTest::addColumn<QFont>("base");
        QTest::newRow("fixed-width") << fixedFont();
        QTest::newRow("window") << windowFont();
    }
    void westernFont() {
        QFETCH(QFont, base);
        QFont copy(westernFontFamily(base));
        // Outlines as drawn, not as fitted to a grid of pixels.
        copy.setHintingPreference(QFont::PreferNoHinting);
        base.setHintingPreference(QFont::PreferNoHinting);
        QVERIFY(copy.family() != base.family());
        copy.setPixelSize(200);
        base.setPixelSize(200);
        const QRawFont western = QRawFont::fromFont(copy);
        const QRawFont original = QRawFont::fromFont(base);
        QCOMPARE(western.familyName(), copy.family());
        QCOMPARE(western.ascent(), original.ascent());
        QCOMPARE(western.descent(), original.descent());
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            if (byte == 0x7F) continue;
            const QString at = QString(QChar(byte));
            const QList<quint32> copied = western.glyphIndexesForString(at);
            if (isUndefinedWestern(static_cast<unsigned char>(byte))) {
                QVERIFY(copied.isEmpty() || copied.front() == 0);
                continue;
            }
            const QString character =
                QString(QChar(westernCharacter(static_cast<unsigned char>(byte))));
            const QList<quint32> own = original.glyphIndexesForString(character);
            QVERIFY(!copied.isEmpty() && copied.front() != 0);
            if (own.isEmpty() || own.front() == 0) continue;  // drawn by a fallback font
            const QImage want = filled(original.pathForGlyph(own.front()));
            const QImage got = filled(western.pathForGlyph(copied.front()));
            QVERIFY2(difference(got, want) < 0.02, qPrintable(QString("byte %1").arg(byte, 2, 16)));
            QCOMPARE(qRound(western.advancesForGlyphIndexes(copied).front().x()),
                     qRound(original.advancesForGlyphIndexes(own).front().x()));
        }
    }

    // Pasted, typed and composed characters become the bytes of the chosen set, replacing the
    // selection as any typing does.
    void inputBecomesBytesOfTheSet_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Western euro")
            << "Western1" << QStringView(u"\u20AC").toString() << QByteArray("\x80");
        QTest::newRow("Western quotes")
            << "Western1" << QStringView(u"\u201Cq\u201D").toString() << QByteArray("\x93q\x94");
        QTest::newRow("Western Latin-1")
            << "Western1" << QStringView(u"\u00E9\u00A0").toString() << QByteArray("\xe9\xa0");
        QTest::newRow("Western undefined")
            << "Western1" << QStringView(u"\u0081").toString() << QByteArray("\x81");
        QTest::newRow("UTF-8 euro")
            << "Utf81" << QStringView(u"\u20AC").toString() << QByteArray("\xe2\x82\xac");
        QTest::newRow("UTF-8 Han")
            << "Utf81" << QStringView(u"\u4E2D").toString() << QByteArray("\xe4\xb8\xad");
        QTest::newRow("UTF-8 astral")
            << "Utf81" << QString::fromUtf8("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");
    }
    void inputBecomesBytesOfTheSet() {
        QFETCH(QString, set);
        QFETCH(QString, input);
        QFETCH(QByteArray, bytes);
        ShownForm shown;
        TForm1& form = shown.form;
        chooseSet(form, set);
        const std::string expected = QByteArray("<" + bytes + ">").toStdString();
        const auto replaced = [&expected] { return expected; };
        for (const auto& enter : {&paste, &commit}) {
            form.sourcememo->setBytes("<sel>");
            form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1UL, 4L);
            enter(form, input);
            QCOMPARE(textOf(form), replaced());
        }
        form.sourcememo->clearBytes();
        QVERIFY(drop(form, input));
        QCOMPARE(textOf(form), bytes.toStdString());
        // A key types the same, where a keyboard can type the character.
        if (!QChar::isPrint(input.toUcs4().front())) return;
        form.sourcememo->setBytes("<sel>");
        form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1UL, 4L);
        type(form, input);
        QCOMPARE(textOf(form), replaced());
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
    }

    // A character the set cannot hold is not inserted, by paste, key, composition or drop; the
    // text and its selection stay and the status bar says why.
    void unheldCharacterRefused_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("typable");
        QTest::newRow("Western Han")
            << "Western1" << QStringView(u"\u4E2D").toString()
            << QStringView(
                   u"Not inserted: the character set Western (Windows-1252) has no "
                   u"U+4E2D \"\u4E2D\".")
                   .toString()
            << true;
        QTest::newRow("Western mixed")
            << "Western1" << QStringView(u"a\u20AC\u0100").toString()
            << QStringView(
                   u"Not inserted: the character set Western (Windows-1252) has no "
                   u"U+0100 \"\u0100\".")
                   .toString()
            << true;
        QTest::newRow("UTF-8 lone surrogate")
            << "Utf81" << QString(QChar(0xD800))
            << "Not inserted: the character set UTF-8 has no U+D800." << false;
    }
    void unheldCharacterRefused() {
        QFETCH(QString, set);
        QFETCH(QString, input);
        QFETCH(QString, note);
        QFETCH(bool, typable);
        ShownForm shown("<sel>");
        TForm1& form = shown.form;
        chooseSet(form, set);
        const auto check = [&form, &note](const char* how) {
            QVERIFY2(textOf(form) == "<sel>", how);
            QVERIFY2(form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART) == 1,
                     how);
            QVERIFY2(form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) == 4,
                     how);
            QVERIFY2(form.statusBar()->currentMessage() == note,
                     qPrintable(form.statusBar()->currentMessage()));
            form.statusBar()->clearMessage();
        };
        form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1UL, 4L);
        paste(form, input);
        check("Edit > Paste");
        QTest::keyClick(form.sourcememo, Qt::Key_V, Qt::ControlModifier);
        check("Ctrl+V");
        commit(form, input);
        check("composed");
        QVERIFY(!drop(form, input));
        check("dropped");
        if (!typable) return;  // no keyboard types half a character
        type(form, input);
        check("typed");
    }

    // Switching the set changes no byte of the text, nor what Undo brings back.
    void switchingChangesNoByte() {
        std::string all;
        for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
        all += "\xe2\x82\xac\xc3";  // a whole UTF-8 sequence, and half of one
        ShownForm shown(all);
        TForm1& form = shown.form;
        QTest::keyClicks(form.sourcememo, "ab");
        for (const char* set : {"Utf81", "Western1", "Utf81"}) {
            chooseSet(form, set);
            QCOMPARE(textOf(form), "ab" + all);
        }
        form.Undo1->trigger();
        QCOMPARE(textOf(form), all);
    }

    // Copy puts the text the bytes show on the clipboard; pasted back in the same set, every
    // byte comes back, including the bytes UTF-8 has no character for, and in the other set
    // the same text becomes that set's bytes.
    void copyAndPasteBack_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QByteArray>("inOtherSet");
        QTest::newRow("Western") << "Western1" << QByteArray("\x80\xe9\x81")
                                 << QStringView(u"\u20AC\u00E9\u0081").toString()
                                 << QByteArray("\xe2\x82\xac\xc3\xa9\xc2\x81");
        QTest::newRow("UTF-8") << "Utf81" << QByteArray("\xe2\x82\xac\xe9z")
                               << QStringView(u"\u20AC\uFFFDz").toString()
                               << QByteArray();  // U+FFFD: none
    }
    void copyAndPasteBack() {
        QFETCH(QString, set);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, copied);
        QFETCH(QByteArray, inOtherSet);
        ShownForm shown(bytes.toStdString());
        TForm1& form = shown.form;
        chooseSet(form, set);
        form.SelectAll1->trigger();
        form.Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), copied);
        form.Paste1->trigger();
        form.Paste1->trigger();
        QCOMPARE(textOf(form), (bytes + bytes).toStdString());

        chooseSet(form, set == "Utf81" ? "Western1" : "Utf81");
        // New asks about the pasted text first: discarded.
        ModalScript script;
        script.then<QMessageBox>(
            discardChanges);
        form.Open1->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        form.Paste1->trigger();
        QCOMPARE(textOf(form), inOtherSet.toStdString());
    }
};

KORVEL_SHELL_TEST_MAIN(ViewSettingsTest)
#include "view_settings_test.moc"
