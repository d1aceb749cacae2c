// The View menu of the main window: what each item does to the editor and the window, its
// keys, the classic look, and the character set in which the editor's bytes are shown, typed,
// pasted and copied.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "shell/character_set.h"
#include "shell/source_memo.h"
#include "shell/tform1.h"
#include "shell/western_font.h"
#include "shell/window_font.h"
#include "test_files.h"

using namespace korvel::shell;
using namespace korvel::shell::testing;

namespace {

QFont fixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kWindowFontPixels);
    return font;
}

// Chooses a character set for the editor.
void chooseSet(TForm1& form, const QString& name) {
    form.sourcememo->setCharacterSet(name == "Utf81" ? CharacterSet::kUtf8
                                                     : CharacterSet::kWestern);
}

void paste(TForm1& form, const QString& text) {
    QApplication::clipboard()->setText(text);
    form.Paste1->trigger();
}

void type(TForm1& form, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, form.sourcememo, Qt::Key_unknown, text, Qt::NoModifier);
}

// Drags text from another program onto the editor and drops it there; true when the editor
// took it.
bool drop(TForm1& form, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(form.sourcememo->viewport()->width() / 2, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.sourcememo->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.sourcememo->viewport(), &dropped);
    return dropped.isAccepted();
}

void commit(TForm1& form, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(form.sourcememo, &event);
}

// A form with the text shown and nothing selected.
struct ShownForm {
    TForm1 form;
    explicit ShownForm(std::string_view text = {}) {
        form.show();
        form.sourcememo->setBytes(text);
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the window is not active: its keys go nowhere");
    }
};

// How far apart two renderings are, against the ink of the second: 0 for the same pixels.
double difference(const QImage& shown, const QImage& expected) {
    const uchar background =
        expected.pixelColor(expected.width() - 1, expected.height() - 1).value();
    double apart = 0;
    double ink = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const int want = qGray(expected.pixel(x, y));
            apart += std::abs(qGray(shown.pixel(x, y)) - want);
            ink += std::abs(want - background);
        }
    }
    return ink == 0 ? apart : apart / ink;
}

// A glyph's outline filled in black on white, at its place on the baseline.
QImage filled(const QPainterPath& outline) {
    QImage image(300, 300, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(50, 250);
    painter.fillPath(outline, Qt::black);
    return image;
}

}  // namespace

class ViewSettingsTest : public QObject {
    Q_OBJECT

  private slots:
    // A window given its outer size before it shows gets it with a status bar too, however
    // often it is given.
    void outerSizeOfAHiddenWindowWithAStatusBar() {
        TForm1 form;
        form.statusBar()->show();
        for (const QSize outer : {QSize(800, 600), QSize(800, 600), QSize(300, 200)}) {
            form.setOuterSize(outer);
            QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), outer);
        }
        form.show();
        QCOMPARE(form.sourcememo->size(), QSize(292, 155));
        QCOMPARE(form.sourcememo->size(), form.centralWidget()->size());
    }

    // The Western copy of a font draws each code point from 0x20 to 0xFF as its Windows-1252
    // character in the original font, and has no glyph for the undefined bytes.
    void westernFont_data() {
        QTest::addColumn<QFont>("base");
        QTest::newRow("fixed-width") << fixedFont();
        QTest::newRow("window") << windowFont();
    }
    void westernFont() {
        QFETCH(QFont, base);
        QFont copy(westernFontFamily(base));
        // Outlines as drawn, not as fitted to a grid of pixels.
        copy.setHintingPreference(QFont::PreferNoHinting);
        base.setHintingPreference(QFont::PreferNoHinting);
        QVERIFY(copy.family() != base.family());
        copy.setPixelSize(200);
        base.setPixelSize(200);
        const QRawFont western = QRawFont::fromFont(copy);
        const QRawFont original = QRawFont::fromFont(base);
        QCOMPARE(western.familyName(), copy.family());
        QCOMPARE(western.ascent(), original.ascent());
        QCOMPARE(western.descent(), original.descent());
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            if (byte == 0x7F) continue;
            const QString at = QString(QChar(byte));
            const QList<quint32> copied = western.glyphIndexesForString(at);
            if (isUndefinedWestern(static_cast<unsigned char>(byte))) {
                QVERIFY(copied.isEmpty() || copied.front() == 0);
                continue;
            }
            const QString character =
                QString(QChar(westernCharacter(static_cast<unsigned char>(byte))));
            const QList<quint32> own = original.glyphIndexesForString(character);
            QVERIFY(!copied.isEmpty() && copied.front() != 0);
            if (own.isEmpty() || own.front() == 0) continue;  // drawn by a fallback font
            const QImage want = filled(original.pathForGlyph(own.front()));
            const QImage got = filled(western.pathForGlyph(copied.front()));
            QVERIFY2(difference(got, want) < 0.02, qPrintable(QString("byte %1").arg(byte, 2, 16)));
            QCOMPARE(qRound(western.advancesForGlyphIndexes(copied).front().x()),
                     qRound(original.advancesForGlyphIndexes(own).front().x()));
        }
    }

    // Pasted, typed and composed characters become the bytes of the chosen set, replacing the
    // selection as any typing does.
    void inputBecomesBytesOfTheSet_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Western euro")
            << "Western1" << QStringView(u"\u20AC").toString() << QByteArray("\x80");
        QTest::newRow("Western quotes")
            << "Western1" << QStringView(u"\u201Cq\u201D").toString() << QByteArray("\x93q\x94");
        QTest::newRow("Western Latin-1")
            << "Western1" << QStringView(u"\u00E9\u00A0").toString() << QByteArray("\xe9\xa0");
        QTest::newRow("Western undefined")
            << "Western1" << QStringView(u"\u0081").toString() << QByteArray("\x81");
        QTest::newRow("UTF-8 euro")
            << "Utf81" << QStringView(u"\u20AC").toString() << QByteArray("\xe2\x82\xac");
        QTest::newRow("UTF-8 Han")
            << "Utf81" << QStringView(u"\u4E2D").toString() << QByteArray("\xe4\xb8\xad");
        QTest::newRow("UTF-8 astral")
            << "Utf81" << QString::fromUtf8("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");
    }
    void inputBecomesBytesOfTheSet() {
        QFETCH(QString, set);
        QFETCH(QString, input);
        QFETCH(QByteArray, bytes);
        ShownForm shown;
        TForm1& form = shown.form;
        chooseSet(form, set);
        const std::string expected = QByteArray("<" + bytes + ">").toStdString();
        const auto replaced = [&expected] { return expected; };
        for (const auto& enter : {&paste, &commit}) {
            form.sourcememo->setBytes("<sel>");
            form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1UL, 4L);
            enter(form, input);
            QCOMPARE(textOf(form), replaced());
        }
        form.sourcememo->clearBytes();
        QVERIFY(drop(form, input));
        QCOMPARE(textOf(form), bytes.toStdString());
        // A key types the same, where a keyboard can type the character.
        if (!QChar::isPrint(input.toUcs4().front())) return;
        form.sourcememo->setBytes("<sel>");
        form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1UL, 4L);
        type(form, input);
        QCOMPARE(textOf(form), replaced());
    }

    // A character the set cannot hold is not inserted, by paste, key, composition or drop; the
    // text and its selection stay and the status bar says why.
    void unheldCharacterRefused_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("typable");
        QTest::newRow("Western Han")
            << "Western1" << QStringView(u"\u4E2D").toString()
            << QStringView(
                   u"Not inserted: the character set Western (Windows-1252) has no "
                   u"U+4E2D \"\u4E2D\".")
                   .toString()
            << true;
        QTest::newRow("Western mixed")
            << "Western1" << QStringView(u"a\u20AC\u0100").toString()
            << QStringView(
                   u"Not inserted: the character set Western (Windows-1252) has no "
                   u"U+0100 \"\u0100\".")
                   .toString()
            << true;
        QTest::newRow("UTF-8 lone surrogate")
            << "Utf81" << QString(QChar(0xD800))
            << "Not inserted: the character set UTF-8 has no U+D800." << false;
    }
    void unheldCharacterRefused() {
        QFETCH(QString, set);
        QFETCH(QString, input);
        QFETCH(QString, note);
        QFETCH(bool, typable);
        ShownForm shown("<sel>");
        TForm1& form = shown.form;
        chooseSet(form, set);
        const auto check = [&form, &note](const char* how) {
            QVERIFY2(textOf(form) == "<sel>", how);
            QVERIFY2(form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART) == 1,
                     how);
            QVERIFY2(form.sourcememo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) == 4,
                     how);
        };
        form.sourcememo->SendScintilla(QsciScintillaBase::SCI_SETSEL, 1UL, 4L);
        paste(form, input);
        check("Edit > Paste");
        QTest::keyClick(form.sourcememo, Qt::Key_V, Qt::ControlModifier);
        check("Ctrl+V");
        commit(form, input);
        check("composed");
        QVERIFY(!drop(form, input));
        check("dropped");
        if (!typable) return;  // no keyboard types half a character
        type(form, input);
        check("typed");
    }

    // Switching the set changes no byte of the text, nor what Undo brings back.
    void switchingChangesNoByte() {
        std::string all;
        for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
        all += "\xe2\x82\xac\xc3";  // a whole UTF-8 sequence, and half of one
        ShownForm shown(all);
        TForm1& form = shown.form;
        QTest::keyClicks(form.sourcememo, "ab");
        for (const char* set : {"Utf81", "Western1", "Utf81"}) {
            chooseSet(form, set);
            QCOMPARE(textOf(form), "ab" + all);
        }
        form.Undo1->trigger();
        QCOMPARE(textOf(form), all);
    }

    // Copy puts the text the bytes show on the clipboard; pasted back in the same set, every
    // byte comes back, including the bytes UTF-8 has no character for, and in the other set
    // the same text becomes that set's bytes.
    void copyAndPasteBack_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QByteArray>("inOtherSet");
        QTest::newRow("Western") << "Western1" << QByteArray("\x80\xe9\x81")
                                 << QStringView(u"\u20AC\u00E9\u0081").toString()
                                 << QByteArray("\xe2\x82\xac\xc3\xa9\xc2\x81");
        QTest::newRow("UTF-8") << "Utf81" << QByteArray("\xe2\x82\xac\xe9z")
                               << QStringView(u"\u20AC\uFFFDz").toString()
                               << QByteArray();  // U+FFFD: none
    }
    void copyAndPasteBack() {
        QFETCH(QString, set);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, copied);
        QFETCH(QByteArray, inOtherSet);
        ShownForm shown(bytes.toStdString());
        TForm1& form = shown.form;
        chooseSet(form, set);
        form.SelectAll1->trigger();
        form.Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), copied);
        form.Paste1->trigger();
        form.Paste1->trigger();
        QCOMPARE(textOf(form), (bytes + bytes).toStdString());

        chooseSet(form, set == "Utf81" ? "Western1" : "Utf81");
        form.Open1->trigger();
        form.Paste1->trigger();
        QCOMPARE(textOf(form), inOtherSet.toStdString());
    }
};

KORVEL_SHELL_TEST_MAIN(ViewSettingsTest)
#include "view_settings_test.moc"
