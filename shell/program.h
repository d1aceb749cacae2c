#pragma once

#include <functional>

#include "shell/tform1.h"

namespace korvel::shell {

// The whole run of the desktop program once the command line has been read: the application
// and its title, the main window (whose creation runs FormCreate with startup), the About window
// made hidden, the main window shown maximized, and the event loop until the main window has
// closed. Of the command line, only the program's name argv[0] reaches Qt, so that none of Qt's
// own options there (-platform, -reverse, -display and the like) is ever acted on; the file to
// open comes in startup. beforeShow, when given, sees the main window just before it is first
// shown. Returns the exit status, 0.
int runProgram(int& argc, char** argv, const Startup& startup,
               const std::function<void(TForm1&)>& beforeShow = {});

}  // namespace korvel::shell
