#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

class QFileDialog;

namespace korvel::shell::testing {

// Answers the modal windows a command opens, in order, as a user would: each step waits for
// the next modal window of its type and acts on it. A step that finds no such window within a
// few seconds records a failure and closes whatever modal window is up, so a test never hangs.
class ModalScript {
  public:
    ModalScript() = default;
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    template <class Window>
    ModalScript& then(std::function<void(Window*)> answer) {
        steps_.push_back({&Window::staticMetaObject,
                          [answer](QWidget* window) { answer(static_cast<Window*>(window)); }});
        if (steps_.size() == 1) schedule();
        return *this;
    }

    // Empty when every step found its window; otherwise what went wrong.
    QString failure() const;
    bool done() const { return steps_.empty() && failure_.isEmpty(); }

  private:
    struct Step {
        const QMetaObject* type;
        std::function<void(QWidget*)> answer;
    };
    void schedule();
    void poll();

    QObject context_;  // the polls end with the script
    std::deque<Step> steps_;
    std::vector<QWidget*> acting_;  // windows whose answer is still running (a nested modal)
    int polls_ = 0;
    QString failure_;
};

// Types path into a file dialog's name box and confirms it with the dialog's accept button.
void choosePath(QFileDialog* dialog, const QString& path);
void choosePath(QFileDialog* dialog, const std::string& path);
void cancelDialog(QWidget* dialog);
// Answers the question about unsaved changes with Discard.
void discardChanges(QMessageBox* question);

// What an error box showed; read() takes it and presses OK.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    bool anyWindowVisible = false;  // whether a window other than the box was shown
    void read(QMessageBox* box);
};

}  // namespace korvel::shell::testing
