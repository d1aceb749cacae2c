// The About window: its texts and layout, where it appears, and that it never blocks or ends
// the program.

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "shell/tform1.h"
#include "shell/tform2.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

// Qt lists hidden top-level windows too, so visibility is tested as well as type: an About window
// that exists but is not shown counts as none.
int shownAboutWindows() {
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (dynamic_cast<TForm2*>(window) && window->isVisible()) ++shown;
    }
    return shown;
}

// Whether icon has a picture of its own at each size, with something drawn in it.
QString missingSizes(const QIcon& icon) {
    QStringList missing;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QImage picture = icon.pixmap(QSize(size, size)).toImage();
        const bool own = icon.availableSizes().contains(QSize(size, size));
        const bool drawn = !picture.isNull() && picture.size() == QSize(size, size) &&
                           picture.pixelColor(size / 2, size / 2).alpha() > 0;
        if (!own || !drawn) missing << QString::number(size);
    }
    return missing.join(' ');
}

// The main window and the About window as start-up makes them.
struct Windows {
    // Both windows are built before the constructor body runs, so Form2 is set only when its
    // target exists, and before the main window is shown.
    TForm1 main;
    TForm2 about;
    Windows() {
        Form2 = &about;
        main.show();
    }
    // A destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the window it names still exists and never dangles into the next test.
    ~Windows() { Form2 = nullptr; }
};

}  // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");  // empty: a credit line of our own
        QTest::newRow("Label1") << "Label1" << QPoint(8, 8) << 32 << true << "Korvel v1.0";
        QTest::newRow("Label2") << "Label2" << QPoint(24, 40) << 11 << false
                                << "Decompiler for Cueline compiled scripts.";
        QTest::newRow("Label3") << "Label3" << QPoint(40, 88) << 19 << false << "";
        QTest::newRow("Label4") << "Label4" << QPoint(56, 112) << 16 << false << "";
        QTest::newRow("Label6") << "Label6" << QPoint(56, 136) << 16 << false << "Special thanx to";
        QTest::newRow("Label5") << "Label5" << QPoint(80, 152) << 16 << false << "";
        QTest::newRow("Label13") << "Label13" << QPoint(112, 168) << 13 << false << "";
        QTest::newRow("Label7") << "Label7" << QPoint(80, 184) << 16 << false << "";
        QTest::newRow("Label9") << "Label9" << QPoint(112, 200) << 13 << false << "";
        QTest::newRow("Label8") << "Label8" << QPoint(80, 216) << 16 << false << "";
        QTest::newRow("Label10") << "Label10" << QPoint(112, 232) << 13 << false << "";
        QTest::newRow("Label12") << "Label12" << QPoint(88, 264) << 13 << false << "";
        QTest::newRow("Label11") << "Label11" << QPoint(112, 296) << 11 << false << "";
    }
    // Each label sits at its place in its font, exactly as large as its text and inside the
    // window.
    void labels() {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        // The window is not shown here, so the places, fonts and sizes must be complete once the
        // constructor returns.
        TForm2 about;
        const auto* label = about.findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->font().pixelSize(), pixels);
        QCOMPARE(label->font().bold(), bold);
        // Credit rows skip the exact comparison, but the next check still demands some text from
        // them.
        if (!text.isEmpty()) QCOMPARE(label->text(), text);
        QVERIFY(!label->text().isEmpty());
        QCOMPARE(label->size(), label->sizeHint());
        // The whole label must fit, not just its corner: Label11 at (112, 296) may be at most 377
        // wide (489 - 112) and 25 high (321 - 296).
        QVERIFY2(QRect(QPoint(0, 0), QSize(489, 321)).contains(label->geometry()),
                 qPrintable(label->text()));
    }

    void window() {
        TForm2 about;
        QCOMPARE(about.windowTitle(), QString("About Korvel v1.0"));
        QCOMPARE(about.size(), QSize(489, 321));
        // Equal limits keep the user from resizing the window, so the labels' fixed places stay
        // right.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!about.isVisible());
    }

    void centredOver_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("about");
        QTest::addColumn<QPoint>("placed");
        // The spare space is halved and the fraction dropped: (800 - 497) / 2 is 151 and (600 -
        // 348) / 2 is 126.
        QTest::newRow("centred") << QRect(0, 0, 800, 600) << QSize(497, 348) << QPoint(151, 126);
        // The main window's own corner is added: 100 + (801 - 500) / 2 is 250 and 50 + (601 - 300)
        // / 2 is 200.
        QTest::newRow("offset") << QRect(100, 50, 801, 601) << QSize(500, 300) << QPoint(250, 200);
        // Halves of negative numbers round toward zero: (100 - 489) / 2 is -194.
        QTest::newRow("narrow main window")
            << QRect(500, 300, 100, 100) << QSize(489, 321) << QPoint(306, 190);
        // Here 10 - 194 and 5 - 110 are both negative, and each coordinate is raised to 0 so that
        // the title bar stays reachable.
        QTest::newRow("clamped at 0") << QRect(10, 5, 100, 100) << QSize(489, 321) << QPoint(0, 0);
    }
    void centredOver() {
        QFETCH(QRect, main);
        QFETCH(QSize, about);
        QFETCH(QPoint, placed);
        // Inside the class the slot's name hides the free function, so the call must be qualified.
        QCOMPARE(korvel::shell::centredOver(main, about), placed);
    }

    // Help > About shows one window, centred the first time, where the user left it later;
    // the main window stays usable meanwhile.
    void showing() {
        Windows windows;
        windows.main.setGeometry(40, 30, 900, 700);
        windows.main.About1->trigger();
        QVERIFY(windows.about.isVisible());
        // pos() is the corner of the window's frame, so the expected place is worked out from
        // frame sizes too.
        QCOMPARE(windows.about.pos(),
                 korvel::shell::centredOver(windows.main.frameGeometry(),
                                            windows.about.frameGeometry().size()));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(windows.main.isEnabled());
        windows.main.About1->trigger();
        QCOMPARE(shownAboutWindows(), 1);

        windows.about.move(37, 41);
        windows.about.close();
        QVERIFY(!windows.about.isVisible());
        QVERIFY(windows.main.isVisible());
        // The main window moves and shrinks so that centring again would land far from (37, 41);
        // only a kept position passes.
        windows.main.setGeometry(300, 200, 700, 500);
        windows.main.About1->trigger();
        QVERIFY(windows.about.isVisible());
        QCOMPARE(windows.about.pos(), QPoint(37, 41));
    }

    // Both windows and the application carry the program's icon in all its sizes, also where
    // Qt has no SVG plugin (a plain Qt installation), where an icon read from the SVG is empty.
    void windowIcons() {
        Windows windows;
        windows.main.About1->trigger();
        QCOMPARE(missingSizes(QApplication::windowIcon()), QString());
        for (QWidget* window :
             {static_cast<QWidget*>(&windows.main), static_cast<QWidget*>(&windows.about)}) {
            QVERIFY(window->windowHandle());
            QCOMPARE(missingSizes(window->windowHandle()->icon()), QString());
        }
    }

    // Escape closes the About window, as it closes any dialog; the main window stays.
    void escapeCloses() {
        Windows windows;
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        windows.main.About1->trigger();
        QVERIFY(QTest::qWaitForWindowActive(&windows.about));
        QTest::keyClick(windows.about.windowHandle(), Qt::Key_Escape);
        QVERIFY(!windows.about.isVisible());
        QVERIFY(windows.main.isVisible());
    }

    // Help > About brings the About window back when the user has minimised it.
    void minimisedComesBack() {
        Windows windows;
        windows.main.About1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.about));
        const QPoint placed = windows.about.pos();
        windows.about.showMinimized();
        QTRY_VERIFY(windows.about.isMinimized());
        windows.main.About1->trigger();
        QVERIFY(!windows.about.isMinimized());
        QVERIFY(!(windows.about.windowHandle()->windowStates() & Qt::WindowMinimized));
        QVERIFY(QTest::qWaitForWindowActive(&windows.about));
        QCOMPARE(windows.about.pos(), placed);
        QCOMPARE(shownAboutWindows(), 1);
    }

    // Closing the About window leaves the program running; closing the main window ends it,
    // also while the About window is shown.
    void onlyTheMainWindowEndsTheProgram() {
        Windows windows;
        windows.main.About1->trigger();
        bool runningAfterAboutClosed = false;
        bool aboutShownAtTheEnd = false;
        // Both timers fire inside exec() below. The gap between 50 and 300 ms gives the program
        // time to end if closing the About window wrongly ends it.
        QTimer::singleShot(50, &windows.about, [&] { windows.about.close(); });
        QTimer::singleShot(300, &windows.main, [&] {
            runningAfterAboutClosed = true;
            windows.main.About1->trigger();
            aboutShownAtTheEnd = windows.about.isVisible();
            windows.main.close();
        });
        // If closing the main window fails to end the loop, this ends it with code 1, so the test
        // fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        // A loop that ended too early could also return 0, so the exit code alone proves nothing;
        // this flag shows that the second timer still ran.
        QVERIFY(runningAfterAboutClosed);
        QVERIFY(aboutShownAtTheEnd);
    }
};

KORVEL_SHELL_TEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
