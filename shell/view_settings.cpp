#include "shell/view_settings.h"

#include <Qsci/qscilexer.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>

#include "shell/source_memo.h"
#include "shell/western_font.h"
#include "shell/window_font.h"

namespace korvel::shell {
namespace {

// The margins of the editor that the View menu shows.
constexpr int kLineNumberMargin = 0;
constexpr int kFoldMargin = 2;
// Scintilla zooms in steps of one point, from 10 points smaller to 20 points larger, and goes no
// further itself; the items are disabled at the ends.
constexpr int kSmallestZoom = -10;
constexpr int kLargestZoom = 20;
// How long the note of a refused character stays in the status bar.
constexpr int kNoteMilliseconds = 10000;
// The windows' fonts are given in pixels at the classic desktop resolution; Scintilla sizes its
// fonts in points.
constexpr double kPointsPerPixel = 72.0 / 96.0;

QAction* addToggle(QMenu& menu, const char* name, const char* caption, bool checked) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

void addSeparator(QMenu& menu, const char* name) { menu.addSeparator()->setObjectName(name); }

int digitsOf(long number) {
    int digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

QString describe(char32_t character) {
    const QString code =
        QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QChar('0')).toUpper();
    if (!QChar::isPrint(character)) return code;
    return code + " \"" + QString::fromUcs4(&character, 1) + "\"";
}

}  // namespace

ViewSettings::ViewSettings(QMainWindow& window, SourceMemo& memo)
    : QObject(&window), window_(window), memo_(memo) {
    setObjectName("ViewSettings");
    memo_.setRefusedHandler([this](char32_t character) { showRefused(character); });
    window_.statusBar()->setVisible(true);
    connect(&memo_, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        applyLineNumberWidth();
        updateItems();
    });
    // Called after each change of the text that the editor shows, including a load that sends
    // no change notices.
    connect(&memo_, &QsciScintillaBase::SCN_UPDATEUI, this, [this] {
        if (lineNumbersShown() && digitsOf(memo_.SendScintilla(
                                      QsciScintillaBase::SCI_GETLINECOUNT)) != lineNumberDigits_) {
            applyLineNumberWidth();
        }
    });
    setCharacterSet(CharacterSet::kWestern);
    applyLook();
}

QMenu* ViewSettings::addMenu(QMenuBar& bar) {
    View1 = bar.addMenu("&View");
    View1->setObjectName("View1");
    SyntaxColouring1 =
        addToggle(*View1, "SyntaxColouring1", "&Syntax Colouring", chosen_.colouring);
    LineNumbers1 = addToggle(*View1, "LineNumbers1", "&Line Numbers", chosen_.lineNumbers);
    FoldBlocks1 = addToggle(*View1, "FoldBlocks1", "&Fold Blocks", chosen_.foldMargin);
    addSeparator(*View1, "ViewN1");
    ZoomIn1 = View1->addAction("Zoom &In");
    ZoomIn1->setObjectName("ZoomIn1");
    ZoomIn1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = View1->addAction("Zoom &Out");
    ZoomOut1->setObjectName("ZoomOut1");
    ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    NormalSize1 = View1->addAction("&Normal Size");
    NormalSize1->setObjectName("NormalSize1");
    NormalSize1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    addSeparator(*View1, "ViewN2");
    StatusBar1 =
        addToggle(*View1, "StatusBar1", "Status &Bar", window_.statusBar()->isVisibleTo(&window_));
    ClassicLook1 = addToggle(*View1, "ClassicLook1", "&Classic Look", classic_);
    addSeparator(*View1, "ViewN3");
    CharacterSet1 = View1->addMenu("Character &Set");
    CharacterSet1->setObjectName("CharacterSet1");
    auto* sets = new QActionGroup(CharacterSet1);
    Western1 = addToggle(*CharacterSet1, "Western1", "&Western (Windows-1252)",
                         characterSet() == CharacterSet::kWestern);
    Utf81 = addToggle(*CharacterSet1, "Utf81", "&UTF-8", characterSet() == CharacterSet::kUtf8);
    sets->addAction(Western1);
    sets->addAction(Utf81);

    connect(SyntaxColouring1, &QAction::toggled, this, [this](bool on) {
        chosen_.colouring = on;
        applyLook();
    });
    connect(LineNumbers1, &QAction::toggled, this, [this](bool on) {
        chosen_.lineNumbers = on;
        applyLook();
    });
    connect(FoldBlocks1, &QAction::toggled, this, [this](bool on) {
        chosen_.foldMargin = on;
        applyLook();
    });
    connect(ZoomIn1, &QAction::triggered, this,
            [this] { memo_.SendScintilla(QsciScintillaBase::SCI_ZOOMIN); });
    connect(ZoomOut1, &QAction::triggered, this,
            [this] { memo_.SendScintilla(QsciScintillaBase::SCI_ZOOMOUT); });
    connect(NormalSize1, &QAction::triggered, this,
            [this] { memo_.SendScintilla(QsciScintillaBase::SCI_SETZOOM, 0UL); });
    connect(StatusBar1, &QAction::toggled, this, [this](bool on) {
        window_.statusBar()->setVisible(on);
        // The editor takes or gives the room at once, not at the next turn of the event loop.
        window_.layout()->activate();
    });
    connect(ClassicLook1, &QAction::toggled, this, [this](bool on) { setClassicLook(on); });
    connect(Western1, &QAction::triggered, this,
            [this] { setCharacterSet(CharacterSet::kWestern); });
    connect(Utf81, &QAction::triggered, this, [this] { setCharacterSet(CharacterSet::kUtf8); });
    updateItems();
    return View1;
}

void ViewSettings::setColouringSwitch(std::function<void(bool)> colouringSwitch) {
    colouringSwitch_ = std::move(colouringSwitch);
    if (colouringSwitch_) colouringSwitch_(applied_.colouring);
    applyFont();
}

bool ViewSettings::colouringShown() const { return applied_.colouring; }

bool ViewSettings::lineNumbersShown() const { return applied_.lineNumbers; }

bool ViewSettings::foldMarginShown() const { return applied_.foldMargin; }

CharacterSet ViewSettings::characterSet() const { return memo_.characterSet(); }

QFont ViewSettings::textFont() const {
    QFont base = classic_ ? windowFont() : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base.setPixelSize(kWindowFontPixels);
    // Scintilla knows a font by one family name: the one Qt settles on, or the Western copy of it.
    const QString family = characterSet() == CharacterSet::kWestern ? westernFontFamily(base)
                                                                    : QFontInfo(base).family();
    QFont font(family);
    font.setPointSizeF(kWindowFontPixels * kPointsPerPixel);
    return font;
}

ViewSettings::Look ViewSettings::shown() const {
    return classic_ ? Look{false, false, false} : chosen_;
}

void ViewSettings::applyLook() {
    const Look look = shown();
    if (look.colouring != applied_.colouring && colouringSwitch_) colouringSwitch_(look.colouring);
    applied_ = look;
    memo_.setFolding(
        look.foldMargin ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle,
        kFoldMargin);
    // One plain colour: QScintilla's own is a checkerboard, loud beside a text with no folds.
    const QColor margin = memo_.palette().color(QPalette::Window);
    memo_.setFoldMarginColors(margin, margin);
    applyFont();
}

void ViewSettings::setClassicLook(bool classic) {
    classic_ = classic;
    applyLook();
    updateItems();
}

void ViewSettings::setCharacterSet(CharacterSet set) {
    memo_.setCharacterSet(set);
    if (set == CharacterSet::kWestern) {
        // Bytes Windows-1252 leaves undefined show as their value, as in UTF-8 the bytes of no
        // valid sequence do.
        for (int byte = 0x80; byte < 0xA0; ++byte) {
            if (!isUndefinedWestern(static_cast<unsigned char>(byte))) continue;
            const char key[] = {static_cast<char>(byte), '\0'};
            const QByteArray shown = "x" + QByteArray::number(byte, 16).toUpper();
            memo_.SendScintilla(QsciScintillaBase::SCI_SETREPRESENTATION, key, shown.constData());
        }
    }
    applyFont();
    updateItems();
}

void ViewSettings::applyFont() {
    const QFont font = textFont();
    if (QsciLexer* lexer = memo_.lexer()) {
        // A lexer's styles keep their weight and slant; only the family and size are the view's.
        for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
            if (lexer->description(style).isEmpty()) continue;
            QFont styled = font;
            styled.setBold(lexer->font(style).bold());
            styled.setItalic(lexer->font(style).italic());
            lexer->setFont(styled, style);
        }
        lexer->setDefaultFont(font);
    } else {
        memo_.setFont(font);
    }
    memo_.setMarginsFont(font);
    applyLineNumberWidth();
}

void ViewSettings::applyLineNumberWidth() {
    memo_.setMarginLineNumbers(kLineNumberMargin, applied_.lineNumbers);
    if (!applied_.lineNumbers) {
        lineNumberDigits_ = 0;
        memo_.setMarginWidth(kLineNumberMargin, 0);
        return;
    }
    lineNumberDigits_ = digitsOf(memo_.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    // One digit more than the numbers need, as room on either side of them.
    const QByteArray widest(lineNumberDigits_ + 1, '9');
    const long width = memo_.SendScintilla(
        QsciScintillaBase::SCI_TEXTWIDTH,
        static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER), widest.constData());
    memo_.setMarginWidth(kLineNumberMargin, static_cast<int>(width));
}

void ViewSettings::updateItems() {
    if (View1 == nullptr) return;
    // The classic look shows none of the three; the items keep the choice for when it ends.
    for (QAction* item : {SyntaxColouring1, LineNumbers1, FoldBlocks1}) item->setEnabled(!classic_);
    const long zoom = memo_.SendScintilla(QsciScintillaBase::SCI_GETZOOM);
    ZoomIn1->setEnabled(zoom < kLargestZoom);
    ZoomOut1->setEnabled(zoom > kSmallestZoom);
    Western1->setChecked(characterSet() == CharacterSet::kWestern);
    Utf81->setChecked(characterSet() == CharacterSet::kUtf8);
}

void ViewSettings::showRefused(char32_t character) {
    window_.statusBar()->showMessage(
        QStringLiteral("Not inserted: the character set %1 has no %2.")
            .arg(characterSetName(characterSet()), describe(character)),
        kNoteMilliseconds);
    QApplication::beep();
}

}  // namespace korvel::shell
