// The constants table of the main window: a table that does not load at start-up (the box names
// it, and the file on the command line still opens), the user's own table before the one beside
// the program, File > Constants Table... with its decode again, and what the status bar says.

#include <stdlib.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>

#include "constants/table_location.h"
#include "modal_script.h"
#include "shell/constants_choice.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "test_files.h"
#include "tests/support/decode_text.h"
#include "tests/support/script_builder.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;
using korvel::testing::headerLines;
using korvel::testing::ScriptBuilder;

namespace {

// The text of a script that prints the float 3, as decoded with name for it.
std::string printed(const std::string& script, const std::string& name) {
    return headerLines(script) + "print ( $get( " + name + ", \"g\" )$ );\r\n";
}

std::string writeScript(const TempDir& folder) {
    return folder.write("intro.ibi", ScriptBuilder().block(29).get(3, "g").bytes());
}

const QLabel* constantsField(const TForm1& form) {
    return form.statusBar()->findChild<QLabel*>("ConstantsInfo");
}

// XDG_CONFIG_HOME set to a folder of the test's own while it lives, so that no table of the
// machine's user takes part, and put back afterwards.
class UserConfig {
  public:
    UserConfig() {
        if (const char* old = ::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    }
    ~UserConfig() {
        if (old_) {
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::string table() const { return folder.file("korvel/constants.ini"); }
    std::string writeTable(const std::string& text) const {
        std::filesystem::create_directories(folder.file("korvel"));
        return folder.write("korvel/constants.ini", text);
    }

    TempDir folder;

  private:
    std::optional<std::string> old_;
};

// Creates the main window with startup, reading the one error box its creation shows (an empty
// text when it shows none).
ShownBox createWindow(const Startup& startup, std::unique_ptr<TForm1>& form) {
    ShownBox box;
    ModalScript script;
    script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
    form = std::make_unique<TForm1>(startup);
    return box;
}

// Picks path in File > Constants Table...'s dialog, and reads the error box that follows when
// expectBox.
ShownBox chooseTable(TForm1& form, const std::string& path, bool expectBox) {
    ShownBox box;
    ModalScript script;
    script.then<QFileDialog>([&](QFileDialog* dialog) { choosePath(dialog, path); });
    if (expectBox) script.then<QMessageBox>([&](QMessageBox* shown) { box.read(shown); });
    form.ConstantsTable1->trigger();
    if (!script.done()) box.text = "script: " + script.failure();
    return box;
}

}  // namespace

class ConstantsTableTest : public QObject {
    Q_OBJECT

  private slots:
    // The box names the table and the cause, before any window shows; then the window opens
    // and the file named on the command line is opened as usual, its floats as numbers (or by
    // the names read before the error).
    void startupWithoutTheTable_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");  // %1 is the table's path
        QTest::addColumn<QString>("name");     // how the float 3 is shown
        QTest::addColumn<QString>("status");
        QTest::newRow("named table missing") << "named"
                                             << "Cannot load constants table %1: File not found.\n"
                                                "Floats will be shown as numbers."
                                             << "3"
                                             << "absent.ini: not loaded";
        QTest::newRow("user table is a folder")
            << "user folder"
            << "Cannot load constants table %1: File access denied.\n"
               "Floats will be shown as numbers."
            << "3"
            << "constants.ini: not loaded";
        QTest::newRow("user table is a link to nothing")
            << "user link"
            << "Cannot load constants table %1: File not found.\n"
               "Floats will be shown as numbers."
            << "3"
            << "constants.ini: not loaded";
        QTest::newRow("user table stops at an overflow")
            << "user overflow"
            << "Cannot load constants table %1: Floating point overflow.\n"
               "The 1 name read before the error is used; other floats "
               "will be shown as numbers."
            << "THREE"
            << "constants.ini: 1 name, load stopped";
    }
    void startupWithoutTheTable() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(QString, status);
        UserConfig config;
        TempDir folder;
        const std::string script = writeScript(folder);
        Startup startup;
        startup.path = script;
        std::string table = config.table();
        if (how == "named") {
            table = folder.file("absent.ini");
            startup.constantsPath = table;
        } else if (how == "user folder") {
            std::filesystem::create_directories(table);
        } else if (how == "user link") {
            std::filesystem::create_directories(config.folder.file("korvel"));
            std::filesystem::create_symlink(folder.file("nowhere.ini"), table);
        } else {
            config.writeTable("3,THREE\r\n1e39,BIG\r\n4,FOUR\r\n");
        }
        std::unique_ptr<TForm1> form;
        const ShownBox box = createWindow(startup, form);
        QCOMPARE(box.text, message.arg(QString::fromStdString(table)));
        QCOMPARE(box.title, QString("Korvel"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(!box.anyWindowVisible);
        QCOMPARE(textOf(*form), printed(script, name.toStdString()));
        QCOMPARE(form->document().decodedFrom(), std::optional<std::string>(script));
        QCOMPARE(constantsField(*form)->text(), status);
        QVERIFY(constantsField(*form)->toolTip().startsWith(QString::fromStdString(table)));
        form->showMaximized();
        QTRY_VERIFY(form->isMaximized());
    }

    // A text file named on the command line opens too, titled as always.
    void startupWithoutTheTableOpensATextFile() {
        TempDir folder;
        Startup startup;
        startup.constantsPath = folder.file("absent.ini");
        startup.path = folder.write("notes.txt", "notes");
        std::unique_ptr<TForm1> form;
        const ShownBox box = createWindow(startup, form);
        QVERIFY(box.text.startsWith("Cannot load constants table "));
        QCOMPARE(textOf(*form), std::string("notes"));
        QCOMPARE(form->documentPath(), startup.path);
    }

    // The user's table, when there is one, comes before the one beside the program; a table
    // named at start-up comes before both.
    void userTableComesFirst() {
        UserConfig config;
        TempDir folder;
        Startup startup;
        startup.path = writeScript(folder);
        {
            TForm1 form(startup);
            QCOMPARE(form.constantsChoice().path(), korvel::constantsPathBesideExecutable());
        }
        config.writeTable("3,MINE\r\n");
        {
            TForm1 form(startup);
            QCOMPARE(form.constantsChoice().path(), config.table());
            QCOMPARE(textOf(form), printed(*startup.path, "MINE"));
            QCOMPARE(constantsField(form)->text(), QString("constants.ini: 1 name"));
            QCOMPARE(constantsField(form)->toolTip(), QString::fromStdString(config.table()));
        }
        startup.constantsPath = folder.write("named.ini", "3,NAMED\r\n");
        TForm1 form(startup);
        QCOMPARE(textOf(form), printed(*startup.path, "NAMED"));
    }

    // A table whose lines end in LF alone loads as one line, and the status bar says so.
    void tableReadAsOneLine() {
        TempDir folder;
        Startup startup;
        startup.constantsPath = folder.write("lf.ini", "3,ONE\n4,TWO\n");
        startup.path = writeScript(folder);
        std::unique_ptr<TForm1> form;
        QCOMPARE(createWindow(startup, form).text, QString());
        QCOMPARE(textOf(*form), printed(*startup.path, "ONE\n4,TWO\n"));
        QCOMPARE(constantsField(*form)->text(), QString("lf.ini: 1 name, read as one line"));
        QVERIFY(constantsField(*form)->toolTip().contains("LF without CR"));
    }

    // File > Constants Table... replaces the table in use; a decoded script shown as decoded is
    // decoded again with it. An edited text, or a text file, is left as it is.
    void anotherTable_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("decodedAgain");
        QTest::newRow("decoded script") << "decoded" << true;
        QTest::newRow("edited decoded script") << "edited" << false;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("new document") << "new" << false;
    }
    void anotherTable() {
        QFETCH(QString, document);
        QFETCH(bool, decodedAgain);
        TempDir folder;
        Startup startup;
        startup.constantsPath = folder.write("first.ini", "3,FIRST\r\n");
        const std::string script = writeScript(folder);
        startup.path = document == "text" ? folder.write("notes.txt", "notes") : script;
        TForm1 form(startup);
        form.show();
        if (document == "edited") QTest::keyClicks(form.sourcememo, "x");
        if (document == "new") form.Open1->trigger();
        const std::string before = textOf(form);

        const std::string second = folder.write("second.ini", "3,SECOND\r\n5,FIVE\r\n");
        QCOMPARE(chooseTable(form, second, false).text, QString());
        QCOMPARE(form.constantsChoice().path(), second);
        QCOMPARE(constantsField(form)->text(), QString("second.ini: 2 names"));
        std::string name;
        form.constants().ConstantName(3, name);
        QCOMPARE(name, std::string("SECOND"));
        if (decodedAgain) {
            QCOMPARE(textOf(form), printed(script, "SECOND"));
            QCOMPARE(form.windowTitle(), kUntitled);
            QVERIFY(!form.document().isChanged());
            QCOMPARE(form.document().unknownCodes(), std::optional<std::size_t>(0));
        } else {
            QCOMPARE(textOf(form), before);
        }
    }

    // A table that does not load whole leaves the one in use as it was, and the text too.
    void failedTableKeepsTheOneInUse_data() {
        QTest::addColumn<QByteArray>("contents");  // empty: no such file
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing") << QByteArray() << "File not found";
        QTest::newRow("overflow part-way")
            << QByteArray("3,PART\r\n1e39,BIG\r\n") << "Floating point overflow";
    }
    void failedTableKeepsTheOneInUse() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, cause);
        TempDir folder;
        Startup startup;
        startup.constantsPath = folder.write("first.ini", "3,FIRST\r\n");
        startup.path = writeScript(folder);
        TForm1 form(startup);
        form.show();
        const std::string chosen = folder.file("chosen.ini");
        if (!contents.isEmpty()) writeFile(chosen, contents.toStdString());

        const ShownBox box = chooseTable(form, chosen, true);
        QCOMPARE(box.text,
                 QString("Cannot load constants table %1: %2.\nThe table in use stays: %3.")
                     .arg(QString::fromStdString(chosen), cause,
                          QString::fromStdString(*startup.constantsPath)));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(form.constantsChoice().path(), *startup.constantsPath);
        QCOMPARE(form.constants().size(), std::size_t{1});
        QCOMPARE(constantsField(form)->text(), QString("first.ini: 1 name"));
        QCOMPARE(textOf(form), printed(*startup.path, "FIRST"));
    }

    // Cancelled, the dialog changes nothing.
    void cancelledChoice() {
        TempDir folder;
        Startup startup;
        startup.constantsPath = folder.write("first.ini", "3,FIRST\r\n");
        TForm1 form(startup);
        form.show();
        ModalScript script;
        script.then<QFileDialog>([](QFileDialog* dialog) { cancelDialog(dialog); });
        form.ConstantsTable1->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(form.constantsChoice().path(), *startup.constantsPath);
        QCOMPARE(constantsField(form)->text(), QString("first.ini: 1 name"));
    }
};

KORVEL_SHELL_TEST_MAIN(ConstantsTableTest)
#include "constants_table_test.moc"
