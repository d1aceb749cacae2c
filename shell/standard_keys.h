#pragma once

#include <QKeySequence>
#include <QList>

namespace korvel::shell {

class TForm1;

// The keys of a standard command on the running platform, the one a menu shows first. Where
// the platform has none, the key desktop users know: a plain X11 session has none for Save as
// or Replace, and Qt's fallback key scheme none for Quit.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key);

// Gives the commands of the main window's menus their standard keys, and keeps Undo and Redo
// enabled while the editor can undo or redo, so that their keys work between showings of the
// Edit menu too.
void assignMenuKeys(TForm1& form);

}  // namespace korvel::shell
