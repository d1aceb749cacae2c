// The View menu of the main window: what each item does to the editor and the window, its
// keys, the classic look, and the character set in which the editor's bytes are shown, typed,
// pasted and copied.

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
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
};

KORVEL_SHELL_TEST_MAIN(ViewSettingsTest)
#include "view_settings_test.moc"
