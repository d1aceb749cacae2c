#pragma once

#include <cstddef>

#include "shell/text_search.h"

namespace korvel::shell {

class SourceMemo;

// Selects range of the editor's text, the caret at its end, and scrolls it into view: a line
// off the screen is brought to the middle of it, so that what was found is seen with the lines
// around it; a line already on the screen stays where it is.
void selectAndReveal(SourceMemo& editor, TextRange range);

// Puts the caret at the start of line (counted from 0) and that line in the middle of the
// screen, as far as the text's ends allow.
void goToLineCentred(SourceMemo& editor, std::size_t line);

// The selected range, start before end whichever end the caret is at.
TextRange selectedRange(const SourceMemo& editor);

}  // namespace korvel::shell
