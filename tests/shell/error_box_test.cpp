// The error box: its full-stop rule, its look, and that every way an error escapes reaches it.

#include "shell/error_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>
#include <new>

#include "base/errors.h"
#include "modal_script.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

// An object whose every event handler fails, as a command would.
class FailingObject : public QObject {
  public:
    bool event(QEvent*) override { throw korvel::Error("Disk full"); }
};

}  // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void fullStop_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("letter") << QByteArray("File not found") << QByteArray("File not found.");
        QTest::newRow("digit") << QByteArray("I/O error 5") << QByteArray("I/O error 5.");
        QTest::newRow("slash, code 47") << QByteArray("a/") << QByteArray("a/.");
        QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
        QTest::newRow("hyphen, code 45") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("bracket") << QByteArray("(x)") << QByteArray("(x)");
        QTest::newRow("space") << QByteArray("Cannot open file ")
                               << QByteArray("Cannot open file ");
        QTest::newRow("control byte") << QByteArray("a\x01") << QByteArray("a\x01");
        // Bytes above 127 are characters with high codes, not negative ones.
        QTest::newRow("byte 0xE9") << QByteArray("caf\xe9") << QByteArray("caf\xe9.");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void fullStop() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(withFullStop(message.toStdString())), shown);
    }

    // A korvel::Error escaping a step shows one critical box titled "Korvel" with only OK, its
    // text plain so that a file name is never read as markup; then the program goes on.
    void errorFromAStepIsShown() {
        ShownBox box;
        ModalScript script;
        script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
        runGuarded(nullptr, [] { throw korvel::Error("Cannot open file /x/<b>a</b>.txt"); });
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(box.title, QString("Korvel"));
        QCOMPARE(box.text, QString("Cannot open file /x/<b>a</b>.txt."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.format, Qt::PlainText);
    }

    void outOfMemoryIsShown() {
        ShownBox box;
        ModalScript script;
        script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
        runGuarded(nullptr, [] { throw std::bad_alloc(); });
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(box.text, QString("Out of memory."));
    }

    // An error thrown by any event handler, outside the commands, reaches the box too.
    void errorInAnEventIsShown() {
        ShownBox box;
        ModalScript script;
        script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
        FailingObject object;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&object, &event);
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(box.text, QString("Disk full."));
    }
};

KORVEL_SHELL_TEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
