#include "shell/source_memo.h"

#include <QFont>
#include <QKeyEvent>

namespace korvel::shell {
namespace {

// Scintilla has five margins (line numbers, symbols, folding and two spare ones).
constexpr int kMarginCount = 5;
// The windows' fonts are given in pixels at the classic desktop resolution.
constexpr double kPointsPerInch = 72.0;
constexpr double kPixelsPerInch = 96.0;

// Scintilla sizes the fonts of its styles in points only.
QFont inPoints(const QFont& font) {
    if (font.pixelSize() <= 0) return font;
    QFont points = font;
    points.setPointSizeF(font.pixelSize() * kPointsPerInch / kPixelsPerInch);
    return points;
}

bool isFocusKey(const QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    return tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

SourceMemo::SourceMemo(const QFont& font, QWidget* parent) : QsciScintilla(parent) {
    setUtf8(false);
    SendScintilla(SCI_SETCODEPAGE, 0L);
    setEolMode(EolWindows);
    setEolVisibility(false);
    setWrapMode(WrapNone);
    setFont(inPoints(font));
    for (int margin = 0; margin < kMarginCount; ++margin) setMarginWidth(margin, 0);
    setMarginLineNumbers(0, false);
    // Both scroll bars, the horizontal one as wide as the longest line seen.
    SendScintilla(SCI_SETHSCROLLBAR, 1L);
    SendScintilla(SCI_SETVSCROLLBAR, 1L);
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

std::string_view SourceMemo::bytes() const {
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    if (length == 0) return {};
    // The character pointer makes the text one block without the gap, so it can be read whole.
    const auto* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {text, length};
}

void SourceMemo::setBytes(std::string_view text) {
    clearBytes();
    appendBytes(text);
}

void SourceMemo::appendBytes(std::string_view text) {
    if (text.empty()) return;
    // With an explicit length, zero bytes are text like any other.
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.data());
}

void SourceMemo::clearBytes() { SendScintilla(SCI_CLEARALL); }

bool SourceMemo::canUndo() const { return SendScintilla(SCI_CANUNDO) != 0; }

bool SourceMemo::canRedo() const { return SendScintilla(SCI_CANREDO) != 0; }

void SourceMemo::emptyUndoBuffer() { SendScintilla(SCI_EMPTYUNDOBUFFER); }

SourceMemo::FreshText::FreshText(SourceMemo& memo)
    : memo_(memo), eventMask_(memo.SendScintilla(SCI_GETMODEVENTMASK)) {
    memo_.SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    // Each change notice costs time in proportion to the text already held, which would make
    // filling the editor piece by piece quadratic; nobody needs them while it is filled.
    memo_.SendScintilla(SCI_SETMODEVENTMASK, 0UL);
}

SourceMemo::FreshText::~FreshText() {
    memo_.SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask_));
    memo_.SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    memo_.emptyUndoBuffer();
}

bool SourceMemo::focusNextPrevChild(bool next) {
    // The editor itself would keep Tab to insert a TAB; the window's navigation gets it instead.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void SourceMemo::keyPressEvent(QKeyEvent* event) {
    // Reached when there is no other control to move the focus to: it stays here.
    if (isFocusKey(event)) {
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

}  // namespace korvel::shell
