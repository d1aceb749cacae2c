#include "shell/editor_bar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

#include "shell/source_memo.h"

namespace korvel::shell {
namespace {

// The background of a box whose entry found nothing or was refused: a pale red that leaves
// the text readable.
const QColor kWarningBase(0xff, 0xc8, 0xc8);

class ByteValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (const QChar character : input) {
            if (character.unicode() > 0xff) return Invalid;
        }
        return Acceptable;
    }
};

}  // namespace

EditorBar::EditorBar(SourceMemo& editor, QWidget* parent, std::function<void()> layoutChanged)
    : QWidget(parent), editor_(editor), layoutChanged_(std::move(layoutChanged)) {
    // The client area behind it is the dark workspace colour; the bar is a panel of its own.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    message_ = new QLabel(this);
    close_ = new QToolButton(this);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip("Close (Esc)");
    close_->setAutoRaise(true);
    connect(close_, &QToolButton::clicked, this, [this] { closeBar(); });
    hide();
}

void EditorBar::showBar() {
    show();
    // Also when it was shown already: its height may have changed.
    layoutChanged();
}

void EditorBar::closeBar() {
    if (!isHidden()) {
        hide();
        layoutChanged();
    }
    editor_.setFocus();
}

void EditorBar::say(QLineEdit* box, const QString& message, bool warning) {
    message_->setText(message);
    if (warning) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, kWarningBase);
        box->setPalette(palette);
    } else {
        box->setPalette(QPalette());
    }
}

void EditorBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            closeBar();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A text box hands Enter on to the bar; on a button it presses the button, as in
            // a dialog.
            if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
                button->click();
            } else {
                enterPressed(event->modifiers() & Qt::ShiftModifier);
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void acceptBytesOnly(QLineEdit* box) { box->setValidator(new ByteValidator(box)); }

std::string bytesOf(const QLineEdit* box) { return box->text().toLatin1().toStdString(); }

}  // namespace korvel::shell
