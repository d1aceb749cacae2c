#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include "shell/unknown_code_navigation.h"

class QAction;
class QMainWindow;
class QMenu;

namespace korvel::shell {

class FindBar;
class GoToLineBar;
class SourceMemo;

// The Edit menu's commands for finding things in the text: Find, Find Next and Previous,
// Replace, Go to Line, and Next and Previous Unknown Code, with the bars they show under the
// editor.
//
// The bars share the editor's room: the window sizes the editor to all of it and then calls
// shareRoom(), which takes the height of the bars shown off the bottom of the editor and puts
// them there, as wide as the editor. With no bar shown the editor keeps all of it, so the
// window's own size rule for the editor is untouched.
class FindCommands : public QObject {
  public:
    FindCommands(QMainWindow& window, SourceMemo& editor);

    // Adds a separator and the commands, with their keys, to the end of edit.
    void addCommands(QMenu* edit);
    // Called whenever the window has given the editor all of the room again.
    void shareRoom();

  private:
    QAction* addCommand(QMenu* edit, const char* name, const char* caption,
                        const QList<QKeySequence>& keys, void (FindCommands::*command)());
    // Lays the editor and the bars shown out in the room they share.
    void layOut();

    void find();
    void findNext();
    void findPrevious();
    void replace();
    void goToLine();
    void nextUnknown();
    void previousUnknown();

    QMainWindow& window_;
    SourceMemo& editor_;
    FindBar* findBar_;
    GoToLineBar* goToLineBar_;
    UnknownCodeNavigation unknownCodes_;
    // The height the bars have taken off the editor.
    int taken_ = 0;
};

}  // namespace korvel::shell
