#pragma once

#include <functional>

namespace korvel {

// Makes SIGINT, SIGTERM and SIGHUP end the program cleanly: every temporary file is removed
// first (see temporary_files.h), so an interrupted save or batch leaves no partial file behind.
//
// Call it at the start of main(), before any other thread exists: the signals are blocked in
// the calling thread, and so in every thread started after it, and one thread of its own waits
// for them. When one arrives, the temporaries are removed, then whenAsked(signal) runs on that
// thread (a batch prints its summary there and exits); when it returns, or without one, the
// program ends by that signal, as it would have without this. A signal the program was started
// with ignored (as nohup leaves SIGHUP) is left ignored.
void endCleanlyOnSignals(std::function<void(int signal)> whenAsked = {});

}  // namespace korvel
