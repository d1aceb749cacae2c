#pragma once

#include <functional>

#include "shell/tform1.h"

namespace korvel::shell {

// The whole run of the desktop program once the command line has been read: the application
// and its title, the main window (whose creation runs FormCreate with startup), the About window
// made hidden, the main window shown maximized, and the event loop until the main window has
// closed. beforeShow, when given, sees the main window just before it is first shown. Returns
// the exit status, 0.
int runProgram(int& argc, char** argv, const Startup& startup,
               const std::function<void(TForm1&)>& beforeShow = {});

}  // namespace korvel::shell
