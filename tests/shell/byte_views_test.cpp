// View > Byte Offsets and View > Bytes through the real window: the margin's offsets, the
// pane's highlight following the caret and a click in the pane moving the caret, a script that
// changed or went away since its decode, the items of a text file, and the status bar after a
// script cut short.

#include "shell/byte_views.h"

#include <unistd.h>

#include <QAction>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <cstdio>
#include <memory>

#include "decoder/line_map.h"
#include "modal_script.h"
#include "shell/byte_pane.h"
#include "shell/offset_margin.h"
#include "shell/script_map.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::ScriptBuilder;

namespace {

std::string hex8(std::uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(offset));
    return text;
}

// A window started on a script, or on a text file, in a folder of its own.
struct Window {
    TempDir folder;
    std::string path;
    std::unique_ptr<TForm1> form;
    ShownBox box;

    Window(const std::string& name, const std::string& bytes) : path(folder.file(name)) {
        writeFile(path, bytes);
        writeFile(folder.file("constants.ini"), "");
        Startup startup;
        startup.path = path;
        startup.constantsPath = folder.file("constants.ini");
        ModalScript script;
        // A cut script shows its error box while the window is made.
        if (bytes.size() > 8 && !isComplete(bytes))
            script.then<QMessageBox>([this](QMessageBox* shown) { box.read(shown); });
        form = std::make_unique<TForm1>(startup);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    static bool isComplete(const std::string& bytes) { return bytes.back() != '\x7F'; }

    QAction* item(const char* name) const { return form->findChild<QAction*>(name); }
    // The editor's line the caret is on.
    int caretLine() const {
        int line = 0;
        int column = 0;
        form->sourcememo->getCursorPosition(&line, &column);
        return line;
    }
    BytePane& pane() const { return form->byteViews->pane(); }
};

// A small script whose second statement prints a text with a line break: the editor shows that
// line as two, both of the print's block.
ScriptBuilder smallScript() {
    ScriptBuilder script;
    script.block(23).floatMember(1);                                     // wait 1.000
    script.block(29).string("two\nlines");                               // print, on two lines
    script.block(35, 6).floatMember(5).vector(0, 90, 0).floatMember(2);  // camera
    script.block(31);                                                    // flush
    return script;
}

// The editor's lines of smallScript's blocks: three comment lines, then one line a block but
// the print's two.
const std::vector<int> kFirstLines = {3, 4, 6, 7};

}  // namespace

class ByteViewsTest : public QObject {
    Q_OBJECT

  private slots:
    void marginShowsEachLinesBlockOffset() {
        const ScriptBuilder script = smallScript();
        Window window("small.ibi", script.bytes());
        QVERIFY(!window.item("ByteOffsets1")->isChecked());
        QCOMPARE(window.form->byteViews->margin().textOf(3), std::string());
        window.item("ByteOffsets1")->trigger();
        const auto& offsets = script.blockOffsets();
        OffsetMargin& margin = window.form->byteViews->margin();
        QTRY_COMPARE(margin.textOf(3), hex8(offsets[0]));
        for (int line = 0; line < 3; ++line) QCOMPARE(margin.textOf(line), std::string());
        QCOMPARE(margin.textOf(4), hex8(offsets[1]));
        QCOMPARE(margin.textOf(5), hex8(offsets[1]));
        QCOMPARE(margin.textOf(6), hex8(offsets[2]));
        QCOMPARE(margin.textOf(7), hex8(offsets[3]));
        // The empty line after the last CR LF is no block's.
        QCOMPARE(margin.textOf(8), std::string());

        // A line typed in after the print's moves the camera's offset down with its line, and a
        // click on the camera's bytes goes to where its line is now; Undo takes both back.
        window.form->sourcememo->setCursorPosition(kFirstLines[2] - 1, 5);
        QTest::keyClick(window.form->sourcememo, Qt::Key_End);
        QTest::keyClick(window.form->sourcememo, Qt::Key_Return);
        QTRY_COMPARE(margin.textOf(kFirstLines[2] + 1), hex8(offsets[2]));
        QCOMPARE(margin.textOf(kFirstLines[2]), hex8(offsets[1]));
        QCOMPARE(margin.textOf(kFirstLines[3] + 1), hex8(offsets[3]));
        window.item("Bytes1")->trigger();
        BytePane& pane = window.pane();
        const std::optional<QRect> cell = pane.byteRect(offsets[2] + 1);
        QVERIFY(cell.has_value());
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, cell->center());
        QCOMPARE(window.caretLine(), kFirstLines[2] + 1);
        window.form->Undo1->trigger();
        QTRY_COMPARE(margin.textOf(kFirstLines[2]), hex8(offsets[2]));
        QCOMPARE(margin.textOf(kFirstLines[3]), hex8(offsets[3]));

        window.item("ByteOffsets1")->trigger();
        QCOMPARE(margin.textOf(3), std::string());
    }

    void paneHighlightsTheCaretsBlockAndAClickMovesTheCaret() {
        const ScriptBuilder script = smallScript();
        Window window("small.ibi", script.bytes());
        const auto& offsets = script.blockOffsets();
        window.item("Bytes1")->trigger();
        BytePane& pane = window.pane();
        QVERIFY(pane.isVisible());
        QVERIFY(pane.message().isEmpty());
        // Beside the editor, which gave up the room.
        QCOMPARE(window.form->sourcememo->geometry().right() + 1, pane.geometry().left());

        for (std::size_t block = 0; block < offsets.size(); ++block) {
            // Each of the print's two lines highlights its block.
            for (int line = kFirstLines[block];
                 line < (block + 1 < offsets.size() ? kFirstLines[block + 1] : 8); ++line) {
                window.form->sourcememo->setCursorPosition(line, 1);
                QTRY_VERIFY(pane.highlight().has_value());
                QTRY_COMPARE(pane.highlight()->start, offsets[block]);
                const std::uint64_t end =
                    block + 1 < offsets.size() ? offsets[block + 1] : script.size();
                QCOMPARE(pane.highlight()->end, end);
            }
        }
        // The camera's parts: its header, then its members, the vector's three sub-members
        // after it.
        window.form->sourcememo->setCursorPosition(kFirstLines[2], 0);
        QTRY_COMPARE(pane.highlight()->start, offsets[2]);
        const auto& parts = pane.highlight()->parts;
        QCOMPARE(parts.size(), std::size_t{7});
        QCOMPARE(parts[0].kind, korvel::BlockPart::Kind::kHeader);
        QCOMPARE(parts[0].size, std::uint64_t{9});
        QVERIFY(parts[3].subMember && !parts[6].subMember);
        // A comment line highlights nothing.
        window.form->sourcememo->setCursorPosition(0, 0);
        QTRY_VERIFY(!pane.highlight().has_value());

        // A click on a byte of the camera's vector, and on the print's code byte.
        for (const auto& [offset, line] :
             {std::pair{offsets[2] + 30, kFirstLines[2]}, std::pair{offsets[1], kFirstLines[1]},
              std::pair{std::size_t{2}, 0}}) {
            const std::optional<QRect> cell = pane.byteRect(offset);
            QVERIFY(cell.has_value());
            QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, cell->center());
            QCOMPARE(window.caretLine(), line);
        }
    }

    // An unknown code's byte is on the line its report went onto, the end of the print's text.
    void clickOnAnUnknownCodeGoesToItsReport() {
        ScriptBuilder script;
        script.block(29).string("a\nb").byte(200);
        script.block(31);
        Window window("unknown.ibi", script.bytes());
        window.item("Bytes1")->trigger();
        const std::optional<QRect> cell = window.pane().byteRect(script.blockOffsets()[1] - 1);
        QVERIFY(cell.has_value());
        QTest::mouseClick(window.pane().viewport(), Qt::LeftButton, {}, cell->center());
        QCOMPARE(window.caretLine(), 4);
    }

    void aScriptThatChangedOrWentAwayShowsNoBytes_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("longer") << "append"
                                << "small.ibi has changed since it was decoded.";
        QTest::newRow("replaced") << "replace"
                                  << "small.ibi has changed since it was decoded.";
        QTest::newRow("deleted") << "delete"
                                 << "small.ibi is no longer there";
    }
    void aScriptThatChangedOrWentAwayShowsNoBytes() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        const ScriptBuilder script = smallScript();
        Window window("small.ibi", script.bytes());
        if (change == "append") writeFile(window.path, script.bytes() + "x");
        if (change == "replace") {
            // The same size and bytes, but another file put in its place.
            const std::string other = window.folder.file("other.ibi");
            writeFile(other, script.bytes());
            QCOMPARE(::rename(other.c_str(), window.path.c_str()), 0);
        }
        if (change == "delete") QCOMPARE(::unlink(window.path.c_str()), 0);
        window.item("Bytes1")->trigger();
        QVERIFY2(window.pane().message().startsWith(message), qPrintable(window.pane().message()));
        QVERIFY(!window.pane().byteRect(0).has_value());
        // The margin needs no file: it still shows.
        window.item("ByteOffsets1")->trigger();
        QTRY_COMPARE(window.form->byteViews->margin().textOf(3), hex8(script.blockOffsets()[0]));
    }

    // Shown again after the file changed, the pane tells so.
    void theFileIsCheckedEachTimeThePaneIsShown() {
        const ScriptBuilder script = smallScript();
        Window window("small.ibi", script.bytes());
        window.item("Bytes1")->trigger();
        QVERIFY(window.pane().message().isEmpty());
        window.item("Bytes1")->trigger();
        writeFile(window.path, "changed");
        window.item("Bytes1")->trigger();
        QVERIFY(window.pane().message().contains("has changed"));
    }

    void itemsOnlyForADecodedScript() {
        Window window("notes.txt", "some text\r\n");
        for (const char* name : {"ByteOffsets1", "Bytes1"}) {
            QVERIFY(window.item(name)->isCheckable());
            QVERIFY(!window.item(name)->isEnabled());
        }
        // Checked while disabled, the pane stays away until a script is decoded.
        window.item("Bytes1")->setChecked(true);
        QVERIFY(!window.pane().isVisible());
        QCOMPARE(window.form->sourcememo->width(), window.form->centralWidget()->width());

        const std::string script = window.folder.file("s.ibi");
        smallScript().writeTo(script);
        window.form->FormDragDrop(script);
        QVERIFY(window.item("Bytes1")->isEnabled());
        QVERIFY(window.pane().isVisible());
        window.form->Open1Click(nullptr);  // New
        QVERIFY(!window.item("Bytes1")->isEnabled());
        QVERIFY(!window.item("ByteOffsets1")->isEnabled());
        QVERIFY(!window.pane().isVisible());
        QCOMPARE(window.form->sourcememo->width(), window.form->centralWidget()->width());
    }

    void statusBarTellsWhereACutScriptEnded() {
        ScriptBuilder script;
        script.block(23).floatMember(1);
        const std::size_t cut = script.size();
        script.block(29).textMember(4, 20, "cut\x7F");  // ends inside its text
        Window window("cut.ibi", script.bytes());
        QCOMPARE(window.box.text, QString("Read beyond end of file."));
        auto* field = window.form->statusBar()->findChild<QWidget*>("CutInfo");
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->property("text").toString(),
                 "Cut at block 0x" + QString::number(cut, 16).toUpper() + "; file ends at 0x" +
                     QString::number(script.size(), 16).toUpper());
        // The lines before the cut have their offsets, and the cut block's bytes no line.
        window.item("Bytes1")->trigger();
        QVERIFY(window.pane().message().isEmpty());
        const std::optional<QRect> cell = window.pane().byteRect(cut + 3);
        QVERIFY(cell.has_value());
        window.form->sourcememo->setCursorPosition(0, 0);
        QTest::mouseClick(window.pane().viewport(), Qt::LeftButton, {}, cell->center());
        QCOMPARE(window.caretLine(), 0);
        // The next document has no cut to tell.
        window.form->Open1Click(nullptr);
        QVERIFY(!field->isVisible());
    }
};

KORVEL_SHELL_TEST_MAIN(ByteViewsTest)
#include "byte_views_test.moc"
