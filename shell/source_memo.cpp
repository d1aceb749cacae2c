#include "shell/source_memo.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>
#include <iterator>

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

// The editor's own clipboard format: the bytes of a copy, beside their text, so that bytes the
// character set has no character for (in UTF-8) come back from the clipboard as they went.
const QString kBytesFormat = QStringLiteral("application/x-korvel-bytes");

// The editor's own commands that keep their keys: caret movement and selection, deletion with
// Backspace and Delete, the line break and Escape. The others change the text in ways no menu
// offers (case, duplicated, swapped or removed lines) or belong to the menu commands, whose keys
// go to the window's actions so that each runs the command once, through its handler.
bool isPlainEditingCommand(QsciCommand::Command command) {
    using enum QsciCommand::Command;
    static constexpr QsciCommand::Command kPlainEditingCommands[] = {
        // the caret and the selection, by character, word, line, paragraph, page and document
        LineDown, LineDownExtend, LineDownRectExtend, LineScrollDown, LineUp, LineUpExtend,
        LineUpRectExtend, LineScrollUp, ScrollToStart, ScrollToEnd, VerticalCentreCaret, ParaDown,
        ParaDownExtend, ParaUp, ParaUpExtend, CharLeft, CharLeftExtend, CharLeftRectExtend,
        CharRight, CharRightExtend, CharRightRectExtend, WordLeft, WordLeftExtend, WordRight,
        WordRightExtend, WordLeftEnd, WordLeftEndExtend, WordRightEnd, WordRightEndExtend,
        WordPartLeft, WordPartLeftExtend, WordPartRight, WordPartRightExtend, Home, HomeExtend,
        HomeRectExtend, HomeDisplay, HomeDisplayExtend, HomeWrap, HomeWrapExtend, VCHome,
        VCHomeExtend, VCHomeRectExtend, VCHomeWrap, VCHomeWrapExtend, LineEnd, LineEndExtend,
        LineEndRectExtend, LineEndDisplay, LineEndDisplayExtend, LineEndWrap, LineEndWrapExtend,
        DocumentStart, DocumentStartExtend, DocumentEnd, DocumentEndExtend, PageUp, PageUpExtend,
        PageUpRectExtend, PageDown, PageDownExtend, PageDownRectExtend, StutteredPageUp,
        StutteredPageUpExtend, StutteredPageDown, StutteredPageDownExtend, Cancel,
        // Backspace and Delete, alone or with Shift or Ctrl
        Delete, DeleteBack, DeleteBackNotLine, DeleteWordLeft, DeleteWordRight, DeleteWordRightEnd,
        DeleteLineLeft, DeleteLineRight,
        // Enter
        Newline};
    return std::ranges::find(kPlainEditingCommands, command) != std::end(kPlainEditingCommands);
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
    keepOnlyPlainEditingKeys();
}

void SourceMemo::keepOnlyPlainEditingKeys() {
    // The command table is the editor's whole key map: a key taken from it does nothing here,
    // and the editor no longer claims it ahead of the window's shortcuts.
    for (QsciCommand* command : standardCommands()->commands()) {
        if (isPlainEditingCommand(command->command())) continue;
        command->setKey(0);
        command->setAlternateKey(0);
    }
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

void SourceMemo::reserveBytes(std::size_t bytes) {
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes));
}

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
    memo_.SendScintilla(SCI_SETSAVEPOINT);
}

bool SourceMemo::focusNextPrevChild(bool) {
    // Tab and Shift+Tab come to keyPressEvent instead of moving the focus: the decoded text is
    // indented by TABs, and the editor is where they are typed.
    return false;
}

void SourceMemo::keyPressEvent(QKeyEvent* event) {
    if (typeTab(event) || typeInCharacterSet(event)) return;
    QsciScintilla::keyPressEvent(event);
}

bool SourceMemo::typeTab(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!tab || (modifiers & (Qt::AltModifier | Qt::MetaModifier))) return false;
    event->accept();
    // Qt sends Shift+Tab as Backtab, with or without the Shift it came from.
    const bool back = event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
    if (modifiers & Qt::ControlModifier) {
        // With no other control to go to, the focus stays here.
        QAbstractScrollArea::focusNextPrevChild(!back);
    } else if (!back) {
        // One TAB in place of the selection, as any typed character; the editor's own Tab
        // would rewrite the line's indentation instead.
        SendScintilla(SCI_REPLACESEL, static_cast<uintptr_t>(0), "\t");
    }
    // Shift+Tab does nothing: the editor's back-tab rewrites the indentation of the lines,
    // turning their spaces into TABs, which the user never typed.
    return true;
}

bool SourceMemo::typeInCharacterSet(QKeyEvent* event) {
    // QScintilla makes a typed character its Latin-1 or UTF-8 bytes itself; where the
    // character set gives other bytes, or none, the character is typed here instead, through
    // QScintilla's insertion of a composed character (as typing, it replaces the selection). A
    // Control chord is a command, whatever text the keyboard layout gives it.
    const QString typed = event->text();
    const Qt::KeyboardModifiers chord =
        event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool command = chord && !(event->modifiers() & Qt::AltModifier);
    const char32_t first = typed.isEmpty() ? 0 : typed.toUcs4().front();
    if (command || !QChar::isPrint(first)) return false;
    const std::optional<std::string> bytes = insertable(typed);
    // (QScintilla itself types no character beyond the first 65536.)
    if (bytes && asOwnText(*bytes) == typed && !QChar::requiresSurrogates(first)) return false;
    if (bytes) {
        QInputMethodEvent composed;
        composed.setCommitString(asOwnText(*bytes));
        QsciScintilla::inputMethodEvent(&composed);
    }
    event->accept();
    return true;
}

// The character set ---------------------------------------------------------------------------

void SourceMemo::setCharacterSet(CharacterSet set) {
    characterSet_ = set;
    const bool utf8 = set == CharacterSet::kUtf8;
    setUtf8(utf8);
    SendScintilla(SCI_SETCODEPAGE, utf8 ? static_cast<long>(SC_CP_UTF8) : 0L);
}

std::optional<std::string> SourceMemo::insertable(const QString& text) const {
    std::optional<std::string> bytes = encodeText(characterSet_, text);
    if (!bytes && refused_) refused_(firstUnheld(characterSet_, text).value_or(0));
    return bytes;
}

QString SourceMemo::asOwnText(const std::string& bytes) const {
    const auto size = static_cast<qsizetype>(bytes.size());
    return characterSet_ == CharacterSet::kUtf8 ? QString::fromUtf8(bytes.data(), size)
                                                : QString::fromLatin1(bytes.data(), size);
}

std::optional<QByteArray> SourceMemo::copiedBytes(const QMimeData* source) const {
    if (!source->hasFormat(kBytesFormat)) return std::nullopt;
    QByteArray bytes = source->data(kBytesFormat);
    // Another set, or another program's text: the text is what the user copied.
    if (decodeText(characterSet_, {bytes.constData(), static_cast<std::size_t>(bytes.size())}) !=
        source->text()) {
        return std::nullopt;
    }
    return bytes;
}

void SourceMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (!committed.isEmpty()) {
        const std::optional<std::string> bytes = insertable(committed);
        const QString own = bytes ? asOwnText(*bytes) : QString();
        if (own != committed) {
            QInputMethodEvent changed(event->preeditString(), event->attributes());
            changed.setCommitString(own, event->replacementStart(), event->replacementLength());
            QsciScintilla::inputMethodEvent(&changed);
            event->accept();
            return;
        }
    }
    QsciScintilla::inputMethodEvent(event);
}

bool SourceMemo::canInsertFromMimeData(const QMimeData* source) const {
    if (!QsciScintilla::canInsertFromMimeData(source)) return false;
    return copiedBytes(source) || insertable(source->text());
}

QByteArray SourceMemo::fromMimeData(const QMimeData* source, bool& rectangular) const {
    // QScintilla's own reading says whether the text is a rectangular block.
    QsciScintilla::fromMimeData(source, rectangular);
    if (std::optional<QByteArray> bytes = copiedBytes(source)) return *bytes;
    const std::optional<std::string> bytes = encodeText(characterSet_, source->text());
    return bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
}

QMimeData* SourceMemo::toMimeData(const QByteArray& text, bool rectangular) const {
    QMimeData* mime = QsciScintilla::toMimeData(text, rectangular);
    mime->setText(
        decodeText(characterSet_, {text.constData(), static_cast<std::size_t>(text.size())}));
    mime->setData(kBytesFormat, text);
    return mime;
}

}  // namespace korvel::shell
