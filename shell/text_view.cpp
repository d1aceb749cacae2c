/*
 * Moves the editor's selection, caret and scroll position through Scintilla messages, and reads
 * the selection back as a byte range. Both moving functions scroll first and place the caret
 * afterwards, because placing it makes Scintilla scroll by its own rules. With the line already in
 * view, that later scroll has little left to do.
 */
#include "shell/text_view.h"

#include <algorithm>

#include "shell/source_memo.h"

namespace korvel::shell {
namespace {

long lineOf(const SourceMemo& editor, std::size_t position) {
    return editor.SendScintilla(SourceMemo::SCI_LINEFROMPOSITION,
                                static_cast<unsigned long>(position));
}

void centreOn(SourceMemo& editor, long line) {
    const long onScreen = editor.SendScintilla(SourceMemo::SCI_LINESONSCREEN);
    editor.SendScintilla(SourceMemo::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(std::max(0L, line - onScreen / 2)));
}

bool onScreen(const SourceMemo& editor, long line) {
    const long first = editor.SendScintilla(SourceMemo::SCI_GETFIRSTVISIBLELINE);
    const long count = editor.SendScintilla(SourceMemo::SCI_LINESONSCREEN);
    return line >= first && line < first + count;
}

}  // namespace

void selectAndReveal(SourceMemo& editor, TextRange range) {
    const long line = lineOf(editor, range.start);
    // Asked before the selection is set, which could itself bring the line to an edge of the
    // screen and so hide that it needed centring.
    if (!onScreen(editor, line)) centreOn(editor, line);
    // Setting the selection scrolls the caret into view; the range's start comes first where
    // the two do not fit side by side.
    editor.SendScintilla(SourceMemo::SCI_SETSEL, static_cast<unsigned long>(range.start),
                         static_cast<long>(range.end));
    editor.SendScintilla(SourceMemo::SCI_SCROLLRANGE, static_cast<unsigned long>(range.end),
                         static_cast<long>(range.start));
}

void goToLineCentred(SourceMemo& editor, std::size_t line) {
    const long start =
        editor.SendScintilla(SourceMemo::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    centreOn(editor, static_cast<long>(line));
    editor.SendScintilla(SourceMemo::SCI_GOTOPOS, static_cast<unsigned long>(start));
}

TextRange selectedRange(const SourceMemo& editor) {
    return {static_cast<std::size_t>(editor.SendScintilla(SourceMemo::SCI_GETSELECTIONSTART)),
            static_cast<std::size_t>(editor.SendScintilla(SourceMemo::SCI_GETSELECTIONEND))};
}

}  // namespace korvel::shell
