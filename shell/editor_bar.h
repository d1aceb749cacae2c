#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QToolButton;

namespace korvel::shell {

class SourceMemo;

// A bar shown under the editor instead of a modal box: it asks for what a command needs while
// the text stays in sight, and answers in a message of its own ("Not found"), never in a box.
// Escape or its close button hides it and gives the focus back to the editor. The window's
// layout is told whenever the bar is shown or hidden, so that the editor gives it room.
class EditorBar : public QWidget {
  public:
    EditorBar(SourceMemo& editor, QWidget* parent, std::function<void()> layoutChanged);

    // Hides the bar and puts the focus back into the editor.
    void closeBar();

  protected:
    // Shows the bar, where the window's layout makes room for it at its present height.
    void showBar();
    // Tells the window's layout that the bar's height may have changed.
    void layoutChanged() const { layoutChanged_(); }
    // Shows message beside box; a warning also colours the box, so that a failed entry is
    // seen where it was typed.
    void say(QLineEdit* box, const QString& message, bool warning);
    QLabel* message() const { return message_; }
    QToolButton* closeButton() const { return close_; }

    void keyPressEvent(QKeyEvent* event) override;
    // Enter or Return in the bar, outside a button (a button is pressed by it).
    virtual void enterPressed(bool shift) = 0;

    SourceMemo& editor_;

  private:
    std::function<void()> layoutChanged_;
    QLabel* message_;
    QToolButton* close_;
};

// Makes box take only characters the editor's single-byte text can hold, U+0000 to U+00FF,
// each of which stands for the byte of the same value (as the editor shows them); anything
// else typed or pasted is refused, so that no pattern can hold a character no text has.
void acceptBytesOnly(QLineEdit* box);
// The bytes a box made so holds.
std::string bytesOf(const QLineEdit* box);

}  // namespace korvel::shell
