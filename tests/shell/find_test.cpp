// Finding things in the text, as a user does it in the main window: the Edit menu's Find,
// Find Next and Previous, Replace, Go to Line and Next and Previous Unknown Code, driven by
// their keys and by the widgets of the bars they show under the editor, on a decoded script.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <vector>

#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::ScriptBuilder;

namespace {

constexpr int kFlushLines = 200;
constexpr int kLastReportLine = 6 + kFlushLines;

// The script every test opens. Decoded, its lines are (counted from 0):
//   0, 1    the two comment lines
//   2       " *** UNKNOWN COMMAND OR ERROR: 24", an unknown code before any statement
//   3       set ( Door, "caf\xe9" );
//   4       set ( door_2, "\xc9t\xe9" );  (0xC9 and 0xE9 are two cases of one Latin-1 letter)
//   5       set ( doors, "DOOR" ); *** UNKNOWN COMMAND OR ERROR: 200
//   6-205   flush (   );  so that the text is far longer than the screen
//   206     wait ( 2.000 ); *** UNKNOWN COMMAND OR ERROR: 24  0
//   207     empty, after the last line break
std::string fixtureScript() {
    ScriptBuilder script;
    script.byte(24);
    script.block(26).identifier("Door").string("caf\xe9");
    script.block(26).identifier("door_2").string("\xc9t\xe9");
    script.block(26).identifier("doors").string("DOOR").byte(200);
    for (int i = 0; i < kFlushLines; ++i) script.block(31);
    script.block(23).floatMember(2).byte(24).byte(0);
    return script.bytes();
}

// The main window, shown and active, holding the decoded fixture with the caret at the top.
struct Window {
    TempDir folder;
    std::unique_ptr<TForm1> form;

    explicit Window(const std::string& script = fixtureScript()) {
        writeFile(folder.file("constants.ini"), "3,THREE\r\n");
        writeFile(folder.file("s.ibi"), script);
        Startup startup;
        startup.constantsPath = folder.file("constants.ini");
        startup.path = folder.file("s.ibi");
        form = std::make_unique<TForm1>(startup);
        form->show();
        if (!QTest::qWaitForWindowActive(form.get())) qWarning("the window did not become active");
    }

    SourceMemo& editor() const { return *form->sourcememo; }
    template <class Widget = QWidget>
    Widget* part(const char* name) const {
        auto* found = form->findChild<Widget*>(name);
        if (!found) qFatal("no %s in the window", name);
        return found;
    }
    QLineEdit* findText() const { return part<QLineEdit>("FindText"); }
    QString findMessage() const { return part<QLabel>("FindMessage")->text(); }

    // A key pressed as the user presses it: to the window, which hands it to the focus.
    void press(const QKeySequence& key) const { QTest::keySequence(form->windowHandle(), key); }
    // Typed as the user types: into whatever has the focus.
    void type(const QString& text) const {
        for (const QChar character : text) {
            if (character.unicode() < 0x80) {
                QTest::keyClick(focus(), character.toLatin1());
            } else {
                // Beyond ASCII, the key of a Latin-1 letter is its capital's code.
                const auto key = character.unicode() <= 0xff
                                     ? static_cast<Qt::Key>(character.toUpper().unicode())
                                     : Qt::Key_unknown;
                QTest::sendKeyEvent(QTest::Click, focus(), key, QString(character), Qt::NoModifier);
            }
        }
    }

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return editor().SendScintilla(message, wParam, lParam);
    }
    void select(std::size_t anchor, std::size_t caret) const {
        send(SourceMemo::SCI_SETSEL, anchor, static_cast<long>(caret));
    }
    std::string selected() const {
        const auto start = static_cast<std::size_t>(send(SourceMemo::SCI_GETSELECTIONSTART));
        const auto end = static_cast<std::size_t>(send(SourceMemo::SCI_GETSELECTIONEND));
        return textOf(*form).substr(start, end - start);
    }
    long caretLine() const {
        return send(SourceMemo::SCI_LINEFROMPOSITION,
                    static_cast<unsigned long>(send(SourceMemo::SCI_GETCURRENTPOS)));
    }
    // "line:selected bytes", for comparing where a command went.
    QByteArray where() const {
        return QByteArray::number(caretLine()) + ":" + QByteArray::fromStdString(selected());
    }
    bool lineOnScreen(long line) const {
        const long first = send(SourceMemo::SCI_GETFIRSTVISIBLELINE);
        return line >= first && line < first + send(SourceMemo::SCI_LINESONSCREEN);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
};

bool warned(const QLineEdit* box) {
    return box->palette().color(QPalette::Base) != QApplication::palette().color(QPalette::Base);
}

// The editor and the bars shown under it cover the area below the menu bar exactly: each as
// wide as the area, none overlapping another, their heights adding up to the area's.
QString coverage(const Window& window) {
    const QRect area = window.form->centralWidget()->rect();
    std::vector<const QWidget*> parts{&window.editor()};
    for (const char* name : {"FindBar", "GoToLineBar"}) {
        if (!window.part(name)->isHidden()) parts.push_back(window.part(name));
    }
    QRect covered;
    int height = 0;
    for (const QWidget* part : parts) {
        const QRect place = part->geometry();
        if (place.intersects(covered)) return part->objectName() + " overlaps";
        if (place.left() != area.left() || place.width() != area.width())
            return part->objectName() + " is not as wide as the area";
        covered = covered.united(place);
        height += place.height();
    }
    if (covered != area || height != area.height()) return "the area is not covered";
    return QString();
}

}  // namespace

class FindTest : public QObject {
    Q_OBJECT

  private slots:
    // Each command has its key in the Edit menu, and the key runs it with the focus in the
    // editor (which keeps every key it has a command of its own for).
    void keysRunTheirCommands_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("focus");  // the widget that has the focus afterwards
        QTest::addColumn<QString>("where");  // the caret's line and the selection afterwards
        QTest::newRow("Find") << "Find1" << QKeySequence("Ctrl+F") << "FindText"
                              << "0:";
        QTest::newRow("Find Next, no search yet") << "FindNext1" << QKeySequence("F3") << "FindText"
                                                  << "0:";
        QTest::newRow("Find Previous, no search yet")
            << "FindPrevious1" << QKeySequence("Shift+F3") << "FindText"
            << "0:";
        QTest::newRow("Replace") << "Replace1" << QKeySequence("Ctrl+H") << "FindText"
                                 << "0:";
        QTest::newRow("Go to Line") << "GoToLine1" << QKeySequence("Ctrl+G") << "GoToLineText"
                                    << "0:";
        QTest::newRow("Next Unknown Code") << "NextUnknown1" << QKeySequence("F8") << "sourcememo"
                                           << "2: *** UNKNOWN COMMAND OR ERROR: 24";
        QTest::newRow("Previous Unknown Code")
            << "PreviousUnknown1" << QKeySequence("Shift+F8") << "sourcememo"
            << "0:";
    }
    void keysRunTheirCommands() {
        QFETCH(QString, command);
        QFETCH(QKeySequence, key);
        QFETCH(QString, focus);
        QFETCH(QString, where);
        Window window;
        QCOMPARE(window.part<QAction>(qPrintable(command))->shortcut(), key);
        QCOMPARE(window.focus(), &window.editor());
        window.press(key);
        QVERIFY(window.focus());
        QCOMPARE(window.focus()->objectName(), focus);
        QCOMPARE(QString::fromLatin1(window.where()), where);
        QCOMPARE(window.part<QLineEdit>("ReplaceText")->isVisible(), command == "Replace1");
    }

    // Typing finds the first match after the caret; each Enter the next one, until the search
    // goes round the end of the text and says so. Matches are byte for byte: without Match
    // case only A-Z and a-z fold, so 0xC9 and 0xE9 stay two different bytes.
    void findWithOptions_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QByteArrayList>("found");  // "line:selection" of each match, in order
        QTest::newRow("any case, inside words")
            << QByteArray("door") << false << false
            << QByteArrayList{"3:Door", "4:door", "5:door", "5:DOOR"};
        QTest::newRow("match case")
            << QByteArray("door") << true << false << QByteArrayList{"4:door", "5:door"};
        QTest::newRow("whole word")
            << QByteArray("door") << false << true << QByteArrayList{"3:Door", "5:DOOR"};
        QTest::newRow("whole word and match case")
            << QByteArray("DOOR") << true << true << QByteArrayList{"5:DOOR"};
        QTest::newRow("byte above 127, any case")
            << QByteArray("\xe9") << false << false << QByteArrayList{"3:\xe9", "4:\xe9"};
        QTest::newRow("its other case")
            << QByteArray("\xc9t") << false << false << QByteArrayList{"4:\xc9t"};
        // Bytes above 127 are letters of some code page: "caf\xe9" is one word.
        QTest::newRow("whole word ending in a byte above 127")
            << QByteArray("caf") << false << true << QByteArrayList{};
        QTest::newRow("not found") << QByteArray("~~") << false << false << QByteArrayList{};
    }
    void findWithOptions() {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QByteArrayList, found);
        Window window;
        window.press(QKeySequence("Ctrl+F"));
        if (matchCase) QTest::mouseClick(window.part<QCheckBox>("MatchCase"), Qt::LeftButton);
        if (wholeWord) QTest::mouseClick(window.part<QCheckBox>("WholeWord"), Qt::LeftButton);
        QVERIFY(window.part<QCheckBox>("WrapAround")->isChecked());
        window.type(QString::fromLatin1(pattern));
        if (found.isEmpty()) {
            QCOMPARE(window.findMessage(), QString("Not found"));
            QVERIFY(warned(window.findText()));
            QCOMPARE(window.where(), QByteArray("0:"));
            return;
        }
        QByteArrayList seen{window.where()};
        QCOMPARE(window.findMessage(), QString());
        for (int i = 1; i < found.size(); ++i) {
            QTest::keyClick(window.findText(), Qt::Key_Return);
            QCOMPARE(window.findMessage(), QString());
            seen << window.where();
        }
        QCOMPARE(seen, found);
        QTest::keyClick(window.findText(), Qt::Key_Return);
        QCOMPARE(window.findMessage(), QString("Wrapped to the top"));
        QVERIFY(!warned(window.findText()));
        QCOMPARE(window.where(), found.front());
        QCOMPARE(window.focus(), window.findText());
    }

    // Without Wrap around the last match is the end: Enter says "Not found" there and the
    // selection stays on it. A match far down is scrolled into view.
    void findWithoutWrapping() {
        Window window;
        window.press(QKeySequence("Ctrl+F"));
        QTest::mouseClick(window.part<QCheckBox>("WrapAround"), Qt::LeftButton);
        window.type("2.000");
        QCOMPARE(window.where(), QByteArray::number(kLastReportLine) + ":2.000");
        QVERIFY(window.lineOnScreen(kLastReportLine));
        QTest::keyClick(window.findText(), Qt::Key_Return);
        QCOMPARE(window.findMessage(), QString("Not found"));
        QVERIFY(warned(window.findText()));
        QCOMPARE(window.where(), QByteArray::number(kLastReportLine) + ":2.000");
        // Typing again starts from the match, and a match clears the warning.
        window.type("0");
        QCOMPARE(window.findMessage(), QString("Not found"));
        QTest::keyClick(window.findText(), Qt::Key_Backspace);
        QCOMPARE(window.findMessage(), QString());
        QVERIFY(!warned(window.findText()));
    }

    // Find Previous goes back from the selection and wraps to the bottom; F3 and Shift+F3
    // repeat the search with the focus anywhere, Shift+Enter in the box goes back too.
    void findPrevious() {
        Window window;
        window.press(QKeySequence("Ctrl+F"));
        window.type("door");
        window.press(QKeySequence("F3"));
        window.press(QKeySequence("F3"));
        QCOMPARE(window.where(), QByteArray("5:door"));
        window.press(QKeySequence("Shift+F3"));
        QCOMPARE(window.where(), QByteArray("4:door"));
        QTest::keyClick(window.findText(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(window.where(), QByteArray("3:Door"));
        QCOMPARE(window.findMessage(), QString());
        window.press(QKeySequence("Shift+F3"));
        QCOMPARE(window.where(), QByteArray("5:DOOR"));
        QCOMPARE(window.findMessage(), QString("Wrapped to the bottom"));

        // From the editor, with the bar closed, the last search goes on.
        window.press(QKeySequence("Escape"));
        QVERIFY(window.part("FindBar")->isHidden());
        QCOMPARE(window.focus(), &window.editor());
        window.press(QKeySequence("F3"));
        QCOMPARE(window.where(), QByteArray("3:Door"));
        QCOMPARE(window.findMessage(), QString("Wrapped to the top"));
        QCOMPARE(window.focus(), &window.editor());
        window.press(QKeySequence("Shift+F3"));
        QCOMPARE(window.where(), QByteArray("5:DOOR"));
    }

    // Find takes the selection as its pattern when it is part of one line, bytes above 127
    // included, and finds it again; a selection over a line break leaves the box as it was.
    // Escape closes the bar and gives the focus back to the editor.
    void findTakesTheSelection() {
        Window window;
        const std::string text = textOf(*window.form);
        const std::size_t cafe = text.find("caf\xe9");
        window.select(cafe, cafe + 4);
        window.press(QKeySequence("Ctrl+F"));
        QCOMPARE(window.findText()->text(), QString::fromLatin1("caf\xe9"));
        QCOMPARE(window.findText()->selectedText(), window.findText()->text());
        QCOMPARE(window.focus(), window.findText());
        window.press(QKeySequence("F3"));
        QCOMPARE(window.where(), QByteArray("3:caf\xe9"));
        QCOMPARE(window.findMessage(), QString("Wrapped to the top"));

        QTest::keyClick(window.findText(), Qt::Key_Escape);
        QVERIFY(window.part("FindBar")->isHidden());
        QCOMPARE(window.focus(), &window.editor());
        window.select(cafe, text.find("door_2"));
        window.press(QKeySequence("Ctrl+F"));
        QCOMPARE(window.findText()->text(), QString::fromLatin1("caf\xe9"));
        // The close button closes it too.
        QTest::mouseClick(window.part("CloseFindBar"), Qt::LeftButton);
        QVERIFY(window.part("FindBar")->isHidden());
        QCOMPARE(window.focus(), &window.editor());
    }

    // A character the single-byte text cannot hold is refused by the box, so it is never
    // searched for as some other byte.
    void patternTakesOnlyBytes() {
        Window window;
        window.press(QKeySequence("Ctrl+F"));
        window.type(QString("do") + QChar(0x20ac) + "or");
        QCOMPARE(window.findText()->text(), QString("door"));
        QCOMPARE(window.where(), QByteArray("3:Door"));
    }

    // Replace replaces the selection when it is a match and selects the next; Replace All
    // replaces the rest at once, says how many, and one Undo brings the whole text back.
    void replaceAndReplaceAll() {
        Window window;
        const std::string original = textOf(*window.form);
        window.press(QKeySequence("Ctrl+H"));
        QTest::mouseClick(window.part<QCheckBox>("MatchCase"), Qt::LeftButton);
        window.type("door");
        auto* with = window.part<QLineEdit>("ReplaceText");
        QTest::mouseClick(with, Qt::LeftButton);
        window.type(QString::fromLatin1("gate\xff"));
        QCOMPARE(window.where(), QByteArray("4:door"));
        QTest::mouseClick(window.part("ReplaceButton"), Qt::LeftButton);
        std::string expected = original;
        expected.replace(expected.find("door_2"), 4, "gate\xff");
        QCOMPARE(textOf(*window.form), expected);
        QCOMPARE(window.where(), QByteArray("5:door"));
        // Enter in the replacement's box replaces too.
        QTest::keyClick(with, Qt::Key_Return);
        expected.replace(expected.find("doors"), 4, "gate\xff");
        QCOMPARE(textOf(*window.form), expected);
        QCOMPARE(window.findMessage(), QString("Not found"));

        window.form->Undo1->trigger();
        window.form->Undo1->trigger();
        QCOMPARE(textOf(*window.form), original);

        // Any case, every match: "Door", "door", "door", "DOOR" and the bytes above 127 kept.
        QTest::mouseClick(window.part<QCheckBox>("MatchCase"), Qt::LeftButton);
        QTest::mouseClick(window.part("ReplaceAllButton"), Qt::LeftButton);
        QCOMPARE(window.findMessage(), QString("Replaced 4 occurrences"));
        std::string all = original;
        for (const char* match : {"Door,", "door_", "doors", "DOOR\""})
            all.replace(all.find(match), 4, "gate\xff");
        QCOMPARE(textOf(*window.form), all);
        window.form->Undo1->trigger();
        QCOMPARE(textOf(*window.form), original);
        QVERIFY(!window.editor().canUndo());

        // Nothing to replace: the text and the undo history stay as they are.
        QTest::mouseClick(window.findText(), Qt::LeftButton);
        window.press(QKeySequence("Ctrl+A"));
        window.type("window");
        QTest::mouseClick(window.part("ReplaceAllButton"), Qt::LeftButton);
        QCOMPARE(window.findMessage(), QString("Not found"));
        QVERIFY(warned(window.findText()));
        QCOMPARE(textOf(*window.form), original);
        QVERIFY(!window.editor().canUndo());
    }

    // Replace All against a plain replacement of every match: one match replaced by nothing,
    // a byte above 127, and one match on each of many lines.
    void replaceAllSays_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<QString>("message");
        QTest::newRow("one") << QByteArray("2.000") << QByteArray("") << "Replaced 1 occurrence";
        QTest::newRow("byte above 127")
            << QByteArray("\xe9") << QByteArray("e") << "Replaced 2 occurrences";
        QTest::newRow("flush") << QByteArray("flush") << QByteArray("f")
                               << QString("Replaced %1 occurrences").arg(kFlushLines);
    }
    void replaceAllSays() {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, with);
        QFETCH(QString, message);
        Window window;
        const std::string original = textOf(*window.form);
        window.press(QKeySequence("Ctrl+H"));
        window.type(QString::fromLatin1(pattern));
        window.part<QLineEdit>("ReplaceText")->setText(QString::fromLatin1(with));
        QTest::mouseClick(window.part("ReplaceAllButton"), Qt::LeftButton);
        QCOMPARE(window.findMessage(), message);
        std::string expected;
        for (std::size_t at = 0; at < original.size();) {
            if (original.compare(at, pattern.size(), pattern.constData()) == 0) {
                expected += with.toStdString();
                at += pattern.size();
            } else {
                expected += original[at++];
            }
        }
        QCOMPARE(textOf(*window.form), expected);
        window.form->Undo1->trigger();
        QCOMPARE(textOf(*window.form), original);
    }

    // Go to Line shows the range and takes a line from 1 to the last; the caret goes to the
    // line's start and the line to the middle of the screen. Anything else is refused in the
    // bar, which stays open with the caret where it was.
    void goToLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");  // what the box holds once typed
        QTest::addColumn<int>("line");       // counted from 1; 0 when refused
        QTest::addColumn<QString>("message");
        const QString last = QString::number(kLastReportLine + 2);
        QTest::newRow("first") << "1"
                               << "1" << 1 << "";
        QTest::newRow("middle") << "150"
                                << "150" << 150 << "";
        QTest::newRow("last") << last << last << kLastReportLine + 2 << "";
        QTest::newRow("zero") << "0"
                              << "0" << 0 << "No such line";
        QTest::newRow("past the last")
            << QString::number(kLastReportLine + 3) << QString::number(kLastReportLine + 3) << 0
            << "No such line";
        QTest::newRow("too many digits") << "99999999999999999999"
                                         << "99999999999999999999" << 0 << "No such line";
        QTest::newRow("letters") << "ab"
                                 << "" << 0 << "Type a line number";
        QTest::newRow("sign") << "-5"
                              << "5" << 5 << "";
    }
    void goToLine() {
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        QFETCH(int, line);
        QFETCH(QString, message);
        Window window;
        const std::string text = textOf(*window.form);
        const std::size_t start = text.find("flush");
        window.select(start, start);
        window.press(QKeySequence("Ctrl+G"));
        QCOMPARE(window.part<QLabel>("GoToLineRange")->text(),
                 QString("Go to line (1 - %1):").arg(kLastReportLine + 2));
        auto* box = window.part<QLineEdit>("GoToLineText");
        QCOMPARE(window.focus(), box);
        window.type(typed);
        QCOMPARE(box->text(), entry);
        QTest::keyClick(box, Qt::Key_Return);
        if (line == 0) {
            QCOMPARE(window.part<QLabel>("GoToLineMessage")->text(), message);
            QVERIFY(warned(box));
            QVERIFY(window.part("GoToLineBar")->isVisible());
            QCOMPARE(window.focus(), box);
            QCOMPARE(window.send(SourceMemo::SCI_GETCURRENTPOS), static_cast<long>(start));
            return;
        }
        QVERIFY(window.part("GoToLineBar")->isHidden());
        QCOMPARE(window.focus(), &window.editor());
        QCOMPARE(window.caretLine(), line - 1);
        QCOMPARE(window.send(SourceMemo::SCI_GETCURRENTPOS),
                 window.send(SourceMemo::SCI_POSITIONFROMLINE, line - 1));
        QVERIFY(window.lineOnScreen(line - 1));
        const long first = window.send(SourceMemo::SCI_GETFIRSTVISIBLELINE);
        const long onScreen = window.send(SourceMemo::SCI_LINESONSCREEN);
        if (line == 150) QCOMPARE(first, 149 - onScreen / 2);
    }

    // A refused entry can be mended in place; the bar then goes.
    void goToLineAfterARefusal() {
        Window window;
        window.press(QKeySequence("Ctrl+G"));
        auto* box = window.part<QLineEdit>("GoToLineText");
        window.type("0");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(warned(box));
        QCOMPARE(box->selectedText(), QString("0"));
        window.type("7");
        QTest::mouseClick(window.part("GoToLineButton"), Qt::LeftButton);
        QCOMPARE(window.caretLine(), 6);
        QVERIFY(window.part("GoToLineBar")->isHidden());
        // Opened again, it starts clean.
        window.press(QKeySequence("Ctrl+G"));
        QVERIFY(!warned(box));
        QCOMPARE(window.part<QLabel>("GoToLineMessage")->text(), QString());
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(window.part("GoToLineBar")->isHidden());
        QCOMPARE(window.caretLine(), 6);
    }

    // From the top, Next Unknown Code selects each report in turn, scrolled into view, and
    // after the last one says so in the status bar; Previous goes back the same way.
    void unknownCodesInTurn() {
        Window window;
        const QByteArrayList reports{
            "2: *** UNKNOWN COMMAND OR ERROR: 24", "5: *** UNKNOWN COMMAND OR ERROR: 200",
            QByteArray::number(kLastReportLine) + ": *** UNKNOWN COMMAND OR ERROR: 24  0"};
        for (const QByteArray& report : reports) {
            window.press(QKeySequence("F8"));
            QCOMPARE(window.where(), report);
            QVERIFY(window.lineOnScreen(window.caretLine()));
        }
        window.press(QKeySequence("F8"));
        QCOMPARE(window.where(), reports.back());
        QCOMPARE(window.form->statusBar()->currentMessage(), QString("No more unknown codes"));
        // The status bar takes its height from the area, and the editor still fills the rest.
        QCOMPARE(window.editor().size(), window.form->centralWidget()->size());
        QCOMPARE(window.editor().size(),
                 QSize(window.form->OuterWidth() - 8,
                       window.form->OuterHeight() - 45 - window.form->statusBar()->height()));

        window.press(QKeySequence("Shift+F8"));
        QCOMPARE(window.where(), reports[1]);
        QCOMPARE(window.form->statusBar()->currentMessage(), QString());
        window.press(QKeySequence("Shift+F8"));
        QCOMPARE(window.where(), reports[0]);
        window.press(QKeySequence("Shift+F8"));
        QCOMPARE(window.where(), reports[0]);
        QCOMPARE(window.form->statusBar()->currentMessage(), QString("No more unknown codes"));

        // From a caret placed inside a line, the next report is the one after it.
        window.select(textOf(*window.form).find("flush"), textOf(*window.form).find("flush"));
        window.press(QKeySequence("F8"));
        QCOMPARE(window.where(), reports.back());
    }

    void noUnknownCodes() {
        Window window(ScriptBuilder().block(31).bytes());
        window.press(QKeySequence("F8"));
        QCOMPARE(window.where(), QByteArray("0:"));
        QCOMPARE(window.form->statusBar()->currentMessage(), QString("No unknown codes"));
    }

    // The bars take their height off the bottom of the editor while they are shown, and give
    // it back when they close: the editor follows the window's size rule again exactly.
    void barsShareTheEditorsRoom() {
        Window window;
        // Without the status bar, the editor follows the size rule to the pixel.
        window.form->statusBar()->hide();
        window.form->setOuterSize({800, 600});
        const QSize full = window.editor().size();
        QCOMPARE(full, QSize(792, 555));
        window.press(QKeySequence("Ctrl+F"));
        QCOMPARE(coverage(window), QString());
        const int findHeight = window.part("FindBar")->height();
        QVERIFY(findHeight > 0);
        window.press(QKeySequence("Ctrl+H"));
        QCOMPARE(coverage(window), QString());
        QVERIFY(window.part("FindBar")->height() > findHeight);
        window.press(QKeySequence("Ctrl+G"));
        QCOMPARE(coverage(window), QString());
        for (const QSize outer : {QSize(600, 400), QSize(1000, 700)}) {
            window.form->setOuterSize(outer);
            QCOMPARE(coverage(window), QString());
        }
        window.press(QKeySequence("Escape"));
        QVERIFY(window.part("GoToLineBar")->isHidden());
        window.press(QKeySequence("Ctrl+F"));
        QCOMPARE(window.part("FindBar")->height(), findHeight);
        QCOMPARE(coverage(window), QString());
        window.press(QKeySequence("Escape"));
        QCOMPARE(window.editor().size(), window.form->centralWidget()->size());
        window.form->setOuterSize(QSize(800, 600));
        QCOMPARE(window.editor().geometry(), QRect(QPoint(0, 0), full));
    }
};

KORVEL_SHELL_TEST_MAIN(FindTest)
#include "find_test.moc"
