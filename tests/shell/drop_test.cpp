// Files dropped onto the main window from a file manager open as File > Open opens them, with no
// dialog: decoded or loaded by the compiled-script test, titled like an opened file.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::commentLines;
using korvel::testing::ScriptBuilder;

namespace {

// The drag a file manager starts for one file: its file URL, the name's bytes percent-encoded.
std::unique_ptr<QMimeData> fileDrag(const std::string& path) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl("file://" + QString::fromLatin1(QByteArray(path.data(), path.size())
                                                            .toPercentEncoding("/")))});
    return data;
}

// Sends the events of a drag that enters target and is dropped there; true when the drop was
// taken.
bool dragAndDrop(QWidget* target, const QMimeData* data) {
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

class DropTest : public QObject {
    Q_OBJECT

  private slots:
    // A text file dropped onto the editor is loaded and titled; the editor does not paste the
    // file's name. A script dropped onto the window afterwards is decoded and leaves the
    // document untitled. No dialog shows for either.
    void dropTextThenScript() {
        TempDir folder;
        const std::string text = folder.write("notes\xff.txt", "one\ntwo");
        const std::string script = folder.file("intro.Ibi");
        ScriptBuilder().byte(24).writeTo(script);
        TForm1 form;
        form.show();
        ModalScript none;
        none.then<QDialog>([](QDialog* dialog) { dialog->reject(); });

        QVERIFY(dragAndDrop(form.sourcememo->viewport(), fileDrag(text).get()));
        QCOMPARE(std::string(form.sourcememo->bytes()), std::string("one\r\ntwo"));
        QCOMPARE(form.documentPath(), std::optional<std::string>(text));
        QVERIFY(form.windowTitle().startsWith(kUntitled + " <"));

        QVERIFY(dragAndDrop(&form, fileDrag(script).get()));
        QCOMPARE(std::string(form.sourcememo->bytes()),
                 commentLines(script) + " *** UNKNOWN COMMAND OR ERROR: 24\r\n");
        QCOMPARE(form.windowTitle(), kUntitled);
        QVERIFY(!form.documentPath());
        QVERIFY2(!none.done(), "a drop showed a dialog");
    }

    // A dropped file that cannot be opened fails as File > Open does: the error box, and the
    // document stays as it was, its unsaved changes too.
    void dropMissingFile() {
        TempDir folder;
        const std::string missing = folder.file("gone.txt");
        TForm1 form;
        form.show();
        form.sourcememo->setBytes("old text");
        ShownBox box;
        ModalScript script;
        script
            .then<QMessageBox>(
                discardChanges)
            .then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
        QVERIFY(dragAndDrop(&form, fileDrag(missing).get()));
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(box.text, QString::fromStdString("Cannot open file " + missing + "."));
        QCOMPARE(std::string(form.sourcememo->bytes()), std::string("old text"));
        QCOMPARE(form.windowTitle(), kUntitled);
        QVERIFY(form.document().isChanged());
    }

    // A drag of plain text, or of a web address, is not a file: the window leaves it alone.
    void ignoresDragsWithoutALocalFile() {
        TForm1 form;
        form.show();
        QMimeData text;
        text.setText("just text");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QCoreApplication::sendEvent(&form, &enter);
        QVERIFY(!enter.isAccepted());
        QMimeData web;
        web.setUrls({QUrl("https://example.org/intro.ibi")});
        QDragEnterEvent webEnter(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton,
                                 Qt::NoModifier);
        webEnter.ignore();
        QCoreApplication::sendEvent(&form, &webEnter);
        QVERIFY(!webEnter.isAccepted());
    }
};

KORVEL_SHELL_TEST_MAIN(DropTest)
#include "drop_test.moc"
