// The open and save dialogs: their settings, the filter they remember, and which files each
// filter shows.

#include "shell/file_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "modal_script.h"
#include "shell/tform1.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

// What a dialog showed when it came up.
struct ShownDialog {
    QString title;
    QStringList filters;
    QString selectedFilter;
    QString fileName;
    QString defaultSuffix;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    bool resizable = false;

    void read(QFileDialog* dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        // A native dialog has no name box of Qt's own.
        if (const auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            fileName = name->text();
        defaultSuffix = dialog->defaultSuffix();
        fileMode = dialog->fileMode();
        options = dialog->options();
        resizable = dialog->isSizeGripEnabled();
    }
};

// Picks the filter at index in the file-type list with the arrow keys, as a user would.
void selectFilter(QFileDialog* dialog, int index) {
    // At most one of the loops runs: going from 2 to 0 skips the first and presses Up twice. Key
    // presses make the combo box report a user's choice, which setting the index from code would
    // not. The index must exist in the list, or the loop never ends.
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    while (types->currentIndex() < index) QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > index) QTest::keyClick(types, Qt::Key_Up);
}

// The file names the dialog lists in its folder, once the list has stopped changing.
QStringList listedNames(QFileDialog* dialog) {
    // QFileSystemModel reads folders in the background, so its rows can be missing or incomplete
    // just after the folder or the filter changes.
    auto* model = dialog->findChild<QFileSystemModel*>();
    const QModelIndex folder = model->index(dialog->directory().absolutePath());
    QStringList names, previous;
    QElapsedTimer waited;
    waited.start();
    // Two readings in a row, 50 ms apart, must agree and not be empty. A list that stays empty is
    // returned as such after about three seconds, so a filter that matches nothing costs the full
    // wait.
    do {
        previous = names;
        QTest::qWait(50);
        names.clear();
        for (int row = 0; row < model->rowCount(folder); ++row) {
            names << model->index(row, 0, folder).data().toString();
        }
        // Sorting makes readings comparable whatever order the model uses. It is case-sensitive,
        // so capitals come first.
        names.sort();
    } while ((names.isEmpty() || names != previous) && waited.elapsed() < 3000);
    return names;
}

// Whether this test runs with Qt's GTK theme, which has a native file dialog: asked for, on
// the X platform, and installed.
bool withGtkTheme() {
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqgtk3.so";
    return qgetenv("QT_QPA_PLATFORMTHEME") == "gtk3" && QGuiApplication::platformName() == "xcb" &&
           QFileInfo::exists(plugin);
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void settings_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("open") << "Open2"
                              << "Choose a scriptfile..."
                              << QStringList{"Compiled Script (*.ibi)", "Source Text (*.txt)",
                                             "Scripts (*.ibi; *.txt)", "All Files (*.*)"}
                              << "Scripts (*.ibi; *.txt)"
                              << "*.ibi;*.txt"
                              << "";
        QTest::newRow("save") << "Saveas1"
                              << "Save source text as..."
                              << QStringList{"Source Text (*.txt)", "All Files (*.*)"}
                              << "Source Text (*.txt)"
                              << "*.txt"
                              << "txt";
    }
    void settings() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QFETCH(QString, selected);
        QFETCH(QString, fileName);
        QFETCH(QString, suffix);
        TForm1 form;
        form.show();
        ShownDialog shown;
        ModalScript script;
        // The step is queued before the command is triggered, because trigger() returns only after
        // the dialog has closed; the answer runs inside the dialog's own event loop.
        script.then<QFileDialog>([&](QFileDialog* dialog) {
            shown.read(dialog);
            cancelDialog(dialog);
        });
        form.findChild<QAction*>(command)->trigger();
        // This comes first because an unread ShownDialog still holds its defaults, and its default
        // file mode would pass the check below.
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.filters, filters);
        QCOMPARE(shown.selectedFilter, selected);
        QCOMPARE(shown.fileName, fileName);
        QCOMPARE(shown.defaultSuffix, suffix);
        QCOMPARE(shown.fileMode, QFileDialog::AnyFile);
        // The helpers find the dialog's boxes and buttons as child widgets, which needs Qt's own
        // dialog.
        QVERIFY(shown.options.testFlag(QFileDialog::DontUseNativeDialog));
        // With this flag unset Qt asks before an existing file is replaced.
        QVERIFY(!shown.options.testFlag(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!shown.options.testFlag(QFileDialog::ReadOnly));
        QVERIFY(shown.resizable);
    }

    // The filter selected when the user confirms comes back at the next showing; one chosen
    // in a dialog that was cancelled does not.
    void confirmedFilterIsKept() {
        TempDir folder;
        // The file really exists, so the first dialog can be confirmed with it and close.
        writeFile(folder.file("a.txt"), "a");
        TForm1 form;
        form.show();
        QString second, third;
        ModalScript script;
        script
            .then<QFileDialog>([&](QFileDialog* dialog) {
                selectFilter(dialog, 1);
                choosePath(dialog, folder.file("a.txt"));
            })
            .then<QFileDialog>([&](QFileDialog* dialog) {
                // The filter is read before it is changed, so this is what the dialog came up
                // with. Index 3, \"All Files (*.*)\", is then picked only to be thrown away by the
                // cancel.
                second = dialog->selectedNameFilter();
                selectFilter(dialog, 3);
                cancelDialog(dialog);
            })
            .then<QFileDialog>([&](QFileDialog* dialog) {
                third = dialog->selectedNameFilter();
                cancelDialog(dialog);
            });
        // Each trigger runs one dialog to its end, so the three showings meet the three steps in
        // order.
        for (int showing = 0; showing < 3; ++showing) form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(second, QString("Source Text (*.txt)"));
        QCOMPARE(third, QString("Source Text (*.txt)"));
    }

    // Patterns match whatever the case of the name; "All Files (*.*)" shows names without a
    // dot too; a pattern typed as the file name filters the list and leaves the dialog open.
    void filtersShowFiles() {
        TempDir folder;
        // The two spellings of intro.ibi need a file system that tells case apart. The name
        // introibi has no dot, so it must fail \"*.ibi\" yet appear under \"*.*\".
        for (const char* name : {"INTRO.IBI", "intro.ibi", "notes.TXT", "introibi", "other.dat"}) {
            writeFile(folder.file(name), "x");
        }
        TForm1 form;
        form.show();
        QList<QStringList> listed;
        bool openAfterPattern = false;
        ModalScript script;
        script.then<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(folder.path()));
            // The dialog opens on index 2, so the first pass moves up twice and the later ones
            // down by one.
            for (int filter = 0; filter < 4; ++filter) {
                selectFilter(dialog, filter);
                listed << listedNames(dialog);
            }
            // The explicit QString picks the overload; a bare literal would convert equally well
            // to std::string and be ambiguous.
            choosePath(dialog, QString("*.dat;*.TXT"));
            // Visibility is read before the cancel below, which would hide the dialog in any case.
            openAfterPattern = dialog->isVisible();
            listed << listedNames(dialog);
            cancelDialog(dialog);
        });
        form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY(openAfterPattern);
        // Four filters and one typed pattern give five lists; the count is checked before they are
        // indexed.
        QCOMPARE(listed.size(), 5);
        QCOMPARE(listed[0], (QStringList{"INTRO.IBI", "intro.ibi"}));
        QCOMPARE(listed[1], (QStringList{"notes.TXT"}));
        QCOMPARE(listed[2], (QStringList{"INTRO.IBI", "intro.ibi", "notes.TXT"}));
        QCOMPARE(listed[3],
                 (QStringList{"INTRO.IBI", "intro.ibi", "introibi", "notes.TXT", "other.dat"}));
        // The typed pattern replaces the filter: under \"All Files (*.*)\", selected last, all
        // five names would still be listed.
        QCOMPARE(listed[4], (QStringList{"notes.TXT", "other.dat"}));
    }

    // A whole path typed into the name box and confirmed with Enter opens the file, and the
    // keys typed next reach the editor. The box's list of completions used to stay on screen
    // over the closed dialog and take the next key. Enter takes the typed path also while the
    // Open button is greyed out, which would otherwise leave no way to confirm it.
    void typedPathAndEnter_data() {
        QTest::addColumn<bool>("greyed");
        QTest::newRow("Open offered") << false;
        QTest::newRow("Open greyed out") << true;
    }
    void typedPathAndEnter() {
        QFETCH(bool, greyed);
        TempDir folder;
        writeFile(folder.file("notes.txt"), "notes");
        writeFile(folder.file("notes2.txt"), "notes2");
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        bool completing = false;
        ModalScript script;
        script.then<QFileDialog>([&](QFileDialog* dialog) {
            QWindow* window = dialog->windowHandle();
            if (!QTest::qWaitForWindowActive(window)) return;
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const char c : folder.file("notes.txt")) QTest::keyClick(window, c);
            completing = QApplication::activePopupWidget() != nullptr;
            if (greyed) {
                dialog->findChild<QDialogButtonBox*>("buttonBox")
                    ->button(QDialogButtonBox::Open)
                    ->setEnabled(false);
            }
            QTest::keyClick(window, Qt::Key_Return);
        });
        form.Open2->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QVERIFY2(completing, "the name box offered no completions while the path was typed");
        QCOMPARE(textOf(form), std::string("notes"));
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QTest::keyClick(form.windowHandle(), 'x');
        QTest::keyClick(form.windowHandle(), 'y');
        QCOMPARE(textOf(form), std::string("xynotes"));
    }

    // Where the platform theme has a native file dialog (Qt's GTK theme), the dialogs are
    // native, with their titles and the filters as Qt name filters of the same names, whose
    // patterns match both cases; the filter confirmed is the one selected at the next showing.
    void nativeDialogs() {
        if (!withGtkTheme()) QSKIP("needs Qt's GTK theme (the test shell_file_dialogs_gtk)");
        TForm1 form;
        QVERIFY(!form.OpenDialog1->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(!form.SaveDialog1->testOption(QFileDialog::DontUseNativeDialog));
        TempDir folder;
        writeFile(folder.file("notes.txt"), "notes");
        form.show();
        QList<ShownDialog> shown;
        ModalScript script;
        script
            .then<QFileDialog>([&](QFileDialog* dialog) {
                shown << ShownDialog{};
                shown.last().read(dialog);
                dialog->selectNameFilter(dialog->nameFilters().value(1));
                dialog->selectFile(QString::fromStdString(folder.file("notes.txt")));
                QTest::qWait(500);
                static_cast<QDialog*>(dialog)->accept();
            })
            .then<QFileDialog>([&](QFileDialog* dialog) {
                shown << ShownDialog{};
                shown.last().read(dialog);
                cancelDialog(dialog);
            })
            .then<QFileDialog>([&](QFileDialog* dialog) {
                shown << ShownDialog{};
                shown.last().read(dialog);
                cancelDialog(dialog);
            });
        form.Open2->trigger();
        form.Open2->trigger();
        form.Saveas1->trigger();
        QVERIFY2(script.done(), qPrintable(script.failure()));
        QCOMPARE(shown.size(), 3);
        QCOMPARE(textOf(form), std::string("notes"));
        QCOMPARE(shown[0].title, QString("Choose a scriptfile..."));
        QCOMPARE(shown[0].filters,
                 (QStringList{"Compiled Script (*.ibi *.IBI)", "Source Text (*.txt *.TXT)",
                              "Scripts (*.ibi *.txt *.IBI *.TXT)", "All Files (*)"}));
        QCOMPARE(shown[0].selectedFilter, QString("Scripts (*.ibi *.txt *.IBI *.TXT)"));
        QCOMPARE(shown[1].selectedFilter, QString("Source Text (*.txt *.TXT)"));
        QCOMPARE(shown[2].title, QString("Save source text as..."));
        QCOMPARE(shown[2].filters, (QStringList{"Source Text (*.txt *.TXT)", "All Files (*)"}));
        QCOMPARE(shown[2].selectedFilter, QString("Source Text (*.txt *.TXT)"));
        QCOMPARE(shown[2].defaultSuffix, QString("txt"));
    }
};

KORVEL_SHELL_TEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
