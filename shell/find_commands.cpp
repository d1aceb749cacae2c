/*
 * Puts the search commands into a menu and shares the editor's area with the two bars below it.
 * Each action runs through runGuarded() into a small method that hands the work to a bar or to
 * unknownCodes_. The bars call layOut() back when their room changes; it takes their height from
 * the editor and keeps the amount in taken_, so that the next call can give it back first.
 */
#include "shell/find_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <algorithm>

#include "shell/error_box.h"
#include "shell/find_bar.h"
#include "shell/go_to_line_bar.h"
#include "shell/source_memo.h"
#include "shell/standard_keys.h"

namespace korvel::shell {

// The bars get the editor's own parent, so layOut() can place all three in the same coordinates.
FindCommands::FindCommands(QMainWindow& window, SourceMemo& editor)
    : QObject(&window),
      window_(window),
      editor_(editor),
      findBar_(new FindBar(editor, editor.parentWidget(), [this] { layOut(); })),
      goToLineBar_(new GoToLineBar(editor, editor.parentWidget(), [this] { layOut(); })),
      unknownCodes_(window, editor) {}

void FindCommands::addCommands(QMenu* edit) {
    edit->addSeparator()->setObjectName("N6");
    addCommand(edit, "Find1", "&Find...", standardKeys(QKeySequence::Find),
               &FindCommands::find);
    // F3 whatever the platform says: some give Find Next Ctrl+G, which is Go to Line here.
    addCommand(edit, "FindNext1", "Find &Next", {Qt::Key_F3}, &FindCommands::findNext);
    addCommand(edit, "FindPrevious1", "Find &Previous", {Qt::SHIFT | Qt::Key_F3},
               &FindCommands::findPrevious);
    addCommand(edit, "Replace1", "&Replace...",
               standardKeys(QKeySequence::Replace), &FindCommands::replace);
    addCommand(edit, "GoToLine1", "&Go to Line...", {Qt::CTRL | Qt::Key_G},
               &FindCommands::goToLine);
    addCommand(edit, "NextUnknown1", "Next &Unknown Code", {Qt::Key_F8},
               &FindCommands::nextUnknown);
    addCommand(edit, "PreviousUnknown1", "Previous Unknown Code", {Qt::SHIFT | Qt::Key_F8},
               &FindCommands::previousUnknown);
}

QAction* FindCommands::addCommand(QMenu* edit, const char* name, const char* caption,
                                  const QList<QKeySequence>& keys,
                                  void (FindCommands::*command)()) {
    QAction* action = edit->addAction(caption);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // As every command of the window, through the guard that shows whatever error ends it.
    connect(action, &QAction::triggered, this,
            [this, command] { runGuarded(&window_, [this, command] { (this->*command)(); }); });
    return action;
}

// For an editor that has just been given its whole area again: an old taken_ would make layOut()
// add height that the bars no longer hold.
void FindCommands::shareRoom() {
    taken_ = 0;
    layOut();
}

void FindCommands::layOut() {
    // The full area is the editor plus what the bars took last time. With an editor 400 high and a
    // bar of 30, the editor becomes 370 and taken_ 30; once the bar is hidden, 370 + 30 gives 400
    // again.
    const QRect room = editor_.geometry().adjusted(0, 0, 0, taken_);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added.
    int bottom = room.bottom() + 1;
    // Stacked from the bottom up, so the go-to-line bar lies lowest when both are shown.
    for (QWidget* bar : {static_cast<QWidget*>(goToLineBar_), static_cast<QWidget*>(findBar_)}) {
        if (bar->isHidden()) continue;
        // Capped at the height still left, so that a bar does not reach above the top of the area.
        const int height = std::min(bar->sizeHint().height(), bottom - room.top());
        bottom -= height;
        bar->setGeometry(room.left(), bottom, room.width(), height);
    }
    taken_ = room.bottom() + 1 - bottom;
    editor_.setGeometry(room.left(), room.top(), room.width(), bottom - room.top());
}

void FindCommands::find() { findBar_->openFind(); }

void FindCommands::findNext() { findBar_->findNext(); }

void FindCommands::findPrevious() { findBar_->findPrevious(); }

void FindCommands::replace() { findBar_->openReplace(); }

void FindCommands::goToLine() { goToLineBar_->open(); }

void FindCommands::nextUnknown() { unknownCodes_.next(); }

void FindCommands::previousUnknown() { unknownCodes_.previous(); }

}  // namespace korvel::shell
