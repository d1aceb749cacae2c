#pragma once

#include <string>
#include <string_view>

namespace korvel::cli {

// Prints "korvel-decode: MESSAGE" and a line end on standard error. On a terminal, control bytes
// in the message (a file name may hold an escape sequence that would clear the screen or retitle
// the window) are shown as \xHH instead of being sent, as are bytes that are not UTF-8.
void printError(std::string_view message);

// Writes bytes to standard error as they are (the progress bar's own redraw codes).
void writeStandardError(std::string_view bytes);

// True when standard error is a terminal.
bool standardErrorIsTerminal();

// text as a terminal may show it: control bytes (below 32, 127, and the C1 codes 128 to 159
// also in their UTF-8 form) and bytes that are no part of a valid UTF-8 sequence become \xHH.
std::string escapedForTerminal(std::string_view text);

// What to do when standard error is a broken pipe: by default nothing more is written there.
// A batch ends then, removing its temporaries first.
void onBrokenStandardError(void (*handler)());

}  // namespace korvel::cli
