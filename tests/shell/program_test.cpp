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

#include "shell/command_line.h"
#include "shell/constants_choice.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::headerLines;
using korvel::testing::ScriptBuilder;

namespace {

// The arguments as main() gets them, "korvel" first.
class Arguments {
  public:
    // Every string goes into bytes_ before the first pointer is taken, so the pointers lead into
    // buffers this object keeps. The closing null is left out of the count: two arguments give
    // count_ 3 and four entries in pointers_.
    explicit Arguments(const QStringList& arguments) {
        bytes_.push_back("korvel");
        for (const QString& argument : arguments) bytes_.push_back(argument.toUtf8());
        for (QByteArray& argument : bytes_) pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(bytes_.size());
    }
    // A reference to the member, since QGuiApplication takes argc by reference and expects it and
    // argv to stay valid as long as it lives. The Arguments object must therefore outlive the run.
    int& argc() { return count_; }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

  private slots:
    // Only the first argument means something: the file. The rest, Qt's own options among
    // them, are never acted on: "-platform bogus" used to end the program before any window,
    // "-reverse" (also as the file's name) mirrored the window, and "-qwindowtitle" replaced
    // the title the window shows.
    void qtOptionsAreNotActedOn_data() {
        // The first entry of each row is also the name of the file the test writes, so it must
        // work as a plain file name.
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
        // The text carries the file's own name, so the later comparison also tells which file was
        // opened.
        writeFile(folder.file(file), "text of " + file);
        std::vector<QByteArray> bytes{"korvel"};
        for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(bytes.size());

        Startup startup;
        // The path is set by hand, without parseCommandLine, while argv still holds the raw
        // options. Whatever runProgram does with them shows in the window.
        startup.path = file;
        // Starts as the opposite of the expected value, so the check fails if the callback below
        // never runs.
        Qt::LayoutDirection direction = Qt::RightToLeft;
        QString title;
        std::string text;
        std::optional<std::string> document;
        const QString before = QDir::currentPath();
        // The file is named without a folder, so it is found only from here, and title and
        // document path can be compared with the bare name.
        QDir::setCurrent(QString::fromStdString(folder.path()));
        const int status = runProgram(argc, argv.data(), startup, [&](TForm1& form) {
            // A zero timer fires once the event loop runs, when the window can be read as a user
            // would see it. Closing the form at the end lets runProgram return.
            QTimer::singleShot(0, &form, [&] {
                direction = form.layoutDirection();
                title = form.windowHandle()->title();
                text = textOf(form);
                document = form.documentPath();
                form.close();
            });
        });
        // Goes back before the checks, because a failing QCOMPARE returns at once and would leave
        // later rows in this row's folder.
        QDir::setCurrent(before);
        QCOMPARE(status, 0);
        QCOMPARE(direction, Qt::LeftToRight);
        QCOMPARE(title, kUntitled + " <" + QString::fromStdString(file) + ">");
        QCOMPARE(text, "text of " + file);
        QCOMPARE(document, std::optional<std::string>(file));
    }

    // The command line as main() reads it, run to the window: the file and the table it names.
    // %1 in an argument is the test's folder.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("table");  // the file name of the table in use
        QTest::addColumn<QString>("file");   // the document's file; empty for the script
        QTest::addColumn<QString>("text");
        QTest::newRow("--constants FILE PATH")
            << QStringList{"--constants", "%1/mine.ini", "%1/intro.ibi"} << "mine.ini"
            << ""
            << "print ( $get( MINE, \"g\" )$ );\r\n";
        QTest::newRow("--constants=FILE PATH")
            << QStringList{"--constants=%1/mine.ini", "%1/intro.ibi"} << "mine.ini"
            << ""
            << "print ( $get( MINE, \"g\" )$ );\r\n";
        // After "--" the word "--help" is a file name, opened relative to the test's folder.
        QTest::newRow("-- then a file named --help")
            << QStringList{"--constants", "%1/mine.ini", "--", "--help"} << "mine.ini"
            << "--help"
            << "the file --help";
        // No other.ini is ever written; the table must stay mine.ini and the later "--help" must
        // not change the action.
        QTest::newRow("options after the file are ignored")
            << QStringList{"--constants", "%1/mine.ini", "%1/intro.ibi",
                           "--help",      "--constants", "%1/other.ini"}
            << "mine.ini"
            << ""
            << "print ( $get( MINE, \"g\" )$ );\r\n";
        QTest::newRow("an unknown option is a file")
            << QStringList{"--constants", "%1/mine.ini", "--frobnicate", "--help"} << "mine.ini"
            << "--frobnicate"
            << "the file --frobnicate";
        QTest::newRow("-- twice: the second is the file")
            << QStringList{"--constants", "%1/mine.ini", "--", "--"} << "mine.ini"
            << "--"
            << "the file --";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, table);
        QFETCH(QString, file);
        QFETCH(QString, text);
        TempDir folder;
        // Gives the number 3 the name MINE, so the script's get(3, "g") reads as $get( MINE, "g"
        // )$ only if this table is in use.
        folder.write("mine.ini", "3,MINE\r\n");
        const std::string script =
            folder.write("intro.ibi", ScriptBuilder().block(29).get(3, "g").bytes());
        for (const char* name : {"--help", "--frobnicate", "--"})
            folder.write(name, std::string("the file ") + name);
        // Must come before Arguments is built, which copies the strings. An argument without %1
        // stays as it is, though Qt prints a warning about it.
        for (QString& argument : arguments)
            argument = argument.arg(QString::fromStdString(folder.path()));
        Arguments line(arguments);
        const CommandLine parsed = parseCommandLine(line.argc(), line.argv());
        QCOMPARE(parsed.action, CommandLine::Action::kRun);

        QString tableInUse;
        std::string shown;
        std::optional<std::string> document;
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path()));
        const int status = runProgram(line.argc(), line.argv(), parsed.startup, [&](TForm1& form) {
            QTimer::singleShot(0, &form, [&] {
                tableInUse = QString::fromStdString(form.constantsChoice().path());
                shown = textOf(form);
                document = form.documentPath();
                form.close();
            });
        });
        QDir::setCurrent(before);
        QCOMPARE(status, 0);
        // The table's path includes its folder, so only the ending is compared; the slash makes
        // the whole file name count.
        QVERIFY2(tableInUse.endsWith("/" + table), qPrintable(tableInUse));
        // A decoded script shows header lines before its statements and has no document path,
        // whereas a text file appears unchanged under the name it was given.
        if (file.isEmpty()) {
            QCOMPARE(shown, headerLines(script) + text.toStdString());
            QCOMPARE(document, std::optional<std::string>());
        } else {
            QCOMPARE(shown, text.toStdString());
            QCOMPARE(document, std::optional<std::string>(file.toStdString()));
        }
    }
};

// Qt allows one application object at a time, and each row's runProgram needs to make its own, so
// qExec is called here without one.
int main(int argc, char** argv) {
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "program_test.moc"
