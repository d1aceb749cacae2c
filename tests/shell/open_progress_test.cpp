// File > Open of inputs that take the worker a while: a decode or a load that fills the editor
// in many pieces, from a regular file or from a FIFO the test feeds at its own pace, with the
// same text, errors and capacity as a decode or a load in one go.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "modal_script.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::ScriptFile;
using korvel::testing::ScriptBuilder;

namespace {

// The statements of a script without its file header: wait blocks with changing floats, a line
// of about a dozen bytes each.
std::string statements(int count, int first = 0) {
    ScriptBuilder builder;
    for (int i = first; i < first + count; ++i) builder.block(23).floatMember(0.25f * i);
    return builder.bytes().substr(ScriptBuilder().bytes().size());
}

std::string header() { return ScriptBuilder().bytes(); }

std::size_t headerLinesSize(const std::string& path) {
    return korvel::testing::headerLines(path).size();
}

// What the bytes decode to when the script is read in one go, quoting path.
korvel::testing::Decoded reference(const std::string& bytes, const std::string& path,
                                   const TForm1& form) {
    ScriptFile file = ScriptFile::fromMemory(bytes);
    return korvel::testing::decodeScript(file, path, form.constants());
}

// Runs File > Open with path typed into its dialog; the error box that follows, if any, is
// read into box.
QString openPath(TForm1& form, const std::string& path, ShownBox* box = nullptr) {
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); });
    if (box) script.then<QMessageBox>([box](QMessageBox* shown) { box->read(shown); });
    form.Open2->trigger();
    return script.failure();
}

QString documentInfo(const TForm1& form) {
    return form.statusBar()->findChild<QWidget*>("DocumentInfo")->property("text").toString();
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A FIFO the test writes into at its own pace. The test holds it open for reading and writing,
// so that the window's open finds a writer (and never an early end of file) and the test's
// writes never meet a FIFO without a reader; closing it is the end of the file.
class FedFifo {
  public:
    explicit FedFifo(std::string path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0600);
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    FedFifo(const FedFifo&) = delete;
    FedFifo& operator=(const FedFifo&) = delete;
    ~FedFifo() { close(); }

    // Writes all of bytes, waiting while the FIFO is full for the reader to take some; false
    // when giveUp says to stop waiting first.
    bool write(std::string_view bytes, const std::function<bool()>& giveUp = [] { return false; }) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
                continue;
            }
            if (giveUp()) return false;
            QTest::qWait(1);
        }
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

  private:
    std::string path_;
    int fd_ = -1;
};

// Feeds a FIFO from a thread of its own: first, then more and more repeated, endlessly, as an
// input that takes as long as the user lets it; after ten seconds it gives up and closes the
// FIFO, so that a test whose command does not stop fails instead of hanging.
class Feeder {
  public:
    Feeder(FedFifo& fifo, std::string first, std::string repeated)
        : thread_([this, &fifo, first = std::move(first), repeated = std::move(repeated)] {
              feed(fifo, first, repeated);
          }) {}
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;
    ~Feeder() { stop(); }

    // Stops feeding; written() is then every byte that went into the FIFO.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    const std::string& written() const { return written_; }

  private:
    void feed(FedFifo& fifo, const std::string& first, const std::string& repeated) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string_view next = first;
        while (!stopping_ && std::chrono::steady_clock::now() < giveUp) {
            if (next.empty()) next = repeated;
            const ssize_t got = ::write(fifo.fd(), next.data(), next.size());
            if (got > 0) {
                written_.append(next.substr(0, static_cast<std::size_t>(got)));
                next.remove_prefix(static_cast<std::size_t>(got));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!stopping_) fifo.close();
    }

    std::atomic<bool> stopping_ = false;
    std::string written_;
    std::thread thread_;
};

}  // namespace

class OpenProgressTest : public QObject {
    Q_OBJECT

  private slots:
    // A text of several pieces arrives whole and in order; an error or the capacity after many
    // pieces keeps what came before it, exactly as the decode in one go gives it.
    void largeDecode_data() {
        QTest::addColumn<int>("cutAt");     // bytes of the script taken away at its end
        QTest::addColumn<int>("capacity");  // 0: the normal capacity
        QTest::addColumn<QString>("message");
        QTest::newRow("whole") << 0 << 0 << QString();
        QTest::newRow("cut short") << 3 << 0 << "Read beyond end of file.";
        QTest::newRow("too large") << 0 << 2500000 << "Text exceeds memo capacity.";
    }
    void largeDecode() {
        QFETCH(int, cutAt);
        QFETCH(int, capacity);
        QFETCH(QString, message);
        TempDir folder;
        const std::string path = folder.file("large.ibi");
        std::string bytes = header() + statements(300000);
        bytes.resize(bytes.size() - static_cast<std::size_t>(cutAt));
        writeFile(path, bytes);
        Startup startup;
        if (capacity > 0) startup.memoCapacity = static_cast<std::size_t>(capacity);
        TForm1 form(startup);
        form.show();

        ShownBox box;
        QCOMPARE(openPath(form, path, message.isEmpty() ? nullptr : &box), QString());
        QCOMPARE(box.text, message);
        const korvel::testing::Decoded expected = reference(bytes, path, form);
        QVERIFY(expected.text.size() > std::size_t{3} << 20);
        const std::string text = textOf(form);
        if (capacity == 0) {
            QVERIFY(text == expected.text);
            QCOMPARE(documentInfo(form), QString(message.isEmpty() ? "Decoded from large.ibi"
                                                                   : "Decoded in part from large.ibi"));
            return;
        }
        // Whole lines up to the capacity, and not one more that would have fitted.
        QVERIFY(text.size() <= static_cast<std::size_t>(capacity));
        QVERIFY(expected.text.compare(0, text.size(), text) == 0);
        QVERIFY(text.ends_with("\r\n"));
        const std::size_t nextLine = expected.text.find("\r\n", text.size()) + 2;
        QVERIFY(nextLine > static_cast<std::size_t>(capacity));
    }

    // A text file of several pieces loads whole; one beyond the capacity leaves the editor
    // empty, however many pieces had arrived.
    void largeTextLoad() {
        TempDir folder;
        const std::string path = folder.file("large.txt");
        std::string lines;
        for (int i = 0; i < 200000; ++i) lines += "line " + std::to_string(i) + "\n";
        writeFile(path, lines);
        std::string expected;
        for (int i = 0; i < 200000; ++i) expected += "line " + std::to_string(i) + "\r\n";
        {
            TForm1 form;
            form.show();
            QCOMPARE(openPath(form, path), QString());
            QVERIFY(textOf(form) == expected);
            QCOMPARE(form.documentPath(), std::optional<std::string>(path));
        }
        Startup startup;
        startup.memoCapacity = expected.size() - 1;
        TForm1 form(startup);
        form.show();
        ShownBox box;
        QCOMPARE(openPath(form, path, &box), QString());
        QCOMPARE(box.text, QString("Text exceeds memo capacity."));
        QCOMPARE(textOf(form), std::string());
        QCOMPARE(form.windowTitle(), kUntitled);
    }

    // A script that arrives slowly: the command ends only once its last byte is in, the window
    // paints meanwhile and does not close, and the text is what the script decodes to.
    void slowDecode() {
        TempDir folder;
        FedFifo fifo(folder.file("slow.ibi"));
        const std::string first = header() + statements(500);
        const std::string rest = statements(500, 500);
        QVERIFY(fifo.write(first));
        TForm1 form;
        form.show();
        PaintCounter paints(form.sourcememo->viewport());
        bool running = false;
        bool stayedOpen = false;
        int paintsBefore = -1;
        int paintsWhile = -1;
        // Looks at the window once the dialog is gone: from then on nothing but the decode,
        // waiting for the rest of the script, can run the window's timers.
        std::function<void()> whileDecoding = [&] {
            if (QApplication::activeModalWidget() != nullptr) {
                QTimer::singleShot(50, &form, whileDecoding);
                return;
            }
            paintsBefore = paints.count;
            form.sourcememo->viewport()->update();
            form.close();
            stayedOpen = running && form.isVisible();
            QTimer::singleShot(150, &form, [&] {
                paintsWhile = paints.count - paintsBefore;
                fifo.write(rest);
                fifo.close();
            });
        };
        ModalScript script;
        script.then<QFileDialog>([&](QFileDialog* dialog) {
            choosePath(dialog, fifo.path());
            QTimer::singleShot(100, &form, whileDecoding);
        });
        running = true;
        form.Open2->trigger();
        running = false;
        QCOMPARE(script.failure(), QString());
        QVERIFY2(paintsBefore >= 0 && paintsWhile >= 0, "the command ended before its input");
        QVERIFY(stayedOpen);
        QVERIFY(paintsWhile > 0);
        QVERIFY(textOf(form) == reference(first + rest, fifo.path(), form).text);
        QCOMPARE(documentInfo(form), QString("Decoded from slow.ibi"));
    }

    // Cancel in the progress dialog of an endless input stops the command: a decode keeps the
    // lines it made, as an error would, and a load leaves the editor empty and the document
    // untitled; the status bar says so, and no error box comes. The lines the window painted,
    // coloured while the text arrived, get their fold levels once it is in.
    void cancel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::newRow("decode") << "endless.ibi" << "Decoding";
        QTest::newRow("text load") << "endless.txt" << "Loading";
    }
    void cancel() {
        QFETCH(QString, name);
        QFETCH(QString, action);
        TempDir folder;
        FedFifo fifo(folder.file(name.toStdString()));
        const bool decode = name.endsWith(".ibi");
        std::string lines;
        for (int i = 0; i < 1000; ++i) lines += "line " + std::to_string(i) + "\n";
        // A decode opens a loop block after the header lines: "loop ( 2.000 )" (line 4), "{"
        // (line 5), then the endless wait blocks inside it, one level deeper.
        const std::string loop =
            ScriptBuilder().block(27).floatMember(2).bytes().substr(header().size());
        Feeder feeder(fifo, decode ? header() + loop : std::string(),
                      decode ? statements(1000) : lines);
        TForm1 form;
        form.show();
        QString label;
        bool overWindow = false;
        ModalScript script;
        script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, fifo.path()); })
            .then<QProgressDialog>([&](QProgressDialog* dialog) {
                label = dialog->labelText();
                overWindow =
                    dialog->windowModality() != Qt::NonModal && dialog->parentWidget() == &form;
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            });
        form.Open2->trigger();
        feeder.stop();
        QCOMPARE(script.failure(), QString());
        QVERIFY(overWindow);
        QVERIFY2(label.startsWith(action + " " + name + "\n") && label.endsWith(" bytes of text"),
                 qPrintable(label));

        const std::string text = textOf(form);
        QCOMPARE(form.windowTitle(), kUntitled);
        QCOMPARE(form.documentPath(), std::nullopt);
        if (!decode) {
            QCOMPARE(text, std::string());
            QCOMPARE(documentInfo(form), QString("Stopped: 0 lines kept"));
            return;
        }
        const std::string expected = reference(feeder.written(), fifo.path(), form).text;
        QVERIFY(text.size() > headerLinesSize(fifo.path()));
        QVERIFY(text.ends_with("\r\n"));
        QVERIFY(expected.compare(0, text.size(), text) == 0);
        std::size_t kept = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ++kept;
        QCOMPARE(documentInfo(form), QString("Stopped: %1 lines kept").arg(kept));
        QCOMPARE(form.document().decodedFrom(), std::optional<std::string>(fifo.path()));
        auto level = [&form](unsigned long line) {
            return form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line);
        };
        QTRY_COMPARE(level(5), long{QsciScintillaBase::SC_FOLDLEVELBASE |
                                    QsciScintillaBase::SC_FOLDLEVELHEADERFLAG});
        QCOMPARE(level(4), long{QsciScintillaBase::SC_FOLDLEVELBASE});
        QCOMPARE(level(6), long{QsciScintillaBase::SC_FOLDLEVELBASE + 1});
    }
};

KORVEL_SHELL_TEST_MAIN(OpenProgressTest)

#include "open_progress_test.moc"
