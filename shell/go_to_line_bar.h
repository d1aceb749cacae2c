#pragma once

#include "shell/editor_bar.h"

class QPushButton;

namespace korvel::shell {

// Edit > Go to Line: a bar under the editor that takes a line number, counted from 1, and
// shows the range the text has. Enter moves the caret to the start of that line, brings the
// line to the middle of the screen and closes the bar; a number outside the range, or none, is
// refused in the bar itself, which stays open for another try.
class GoToLineBar : public EditorBar {
  public:
    GoToLineBar(SourceMemo& editor, QWidget* parent, std::function<void()> layoutChanged);

    void open();
    void go();

  protected:
    void enterPressed(bool shift) override;

  private:
    // The number of lines of the text, shown as the range of the box.
    long showRange();

    QLabel* range_;
    QLineEdit* line_;
    QPushButton* go_;
};

}  // namespace korvel::shell
