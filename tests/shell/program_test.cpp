// The whole run of the program, from the command line to the closed main window. Each test
// makes and ends the application itself, as main() does, so this program has no application
// object of its own.

#include "shell/program.h"

#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "shell/tform1.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

class ProgramTest : public QObject {
    Q_OBJECT

  private slots:
    // Only the first argument means something: the file. The rest, Qt's own options among
    // them, are never acted on: "-platform bogus" used to end the program before any window,
    // "-reverse" (also as the file's name) mirrored the window, and "-qwindowtitle" replaced
    // the title the window shows.
    void qtOptionsAreNotActedOn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-reverse as the file") << QStringList{"-reverse"};
        QTest::newRow("-platform after the file") << QStringList{"notes.txt", "-platform", "bogus"};
        QTest::newRow("-reverse after the file") << QStringList{"notes.txt", "-reverse"};
        QTest::newRow("-qwindowtitle after the file")
            << QStringList{"notes.txt", "-qwindowtitle", "bogus"};
    }
    void qtOptionsAreNotActedOn() {
        QFETCH(QStringList, arguments);
        TempDir folder;
        const std::string file = arguments.first().toStdString();
        writeFile(folder.file(file), "text of " + file);
        std::vector<QByteArray> bytes{"korvel"};
        for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(bytes.size());

        Startup startup;
        startup.path = file;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        QString title;
        std::string text;
        std::optional<std::string> document;
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path()));
        const int status = runProgram(argc, argv.data(), startup, [&](TForm1& form) {
            QTimer::singleShot(0, &form, [&] {
                direction = form.layoutDirection();
                title = form.windowHandle()->title();
                text = textOf(form);
                document = form.documentPath();
                form.close();
            });
        });
        QDir::setCurrent(before);
        QCOMPARE(status, 0);
        QCOMPARE(direction, Qt::LeftToRight);
        QCOMPARE(title, kUntitled + " <" + QString::fromStdString(file) + ">");
        QCOMPARE(text, "text of " + file);
        QCOMPARE(document, std::optional<std::string>(file));
    }
};

int main(int argc, char** argv) {
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "program_test.moc"
