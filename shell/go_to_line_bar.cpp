#include "shell/go_to_line_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "shell/source_memo.h"
#include "shell/text_view.h"

namespace korvel::shell {

GoToLineBar::GoToLineBar(SourceMemo& editor, QWidget* parent, std::function<void()> layoutChanged)
    : EditorBar(editor, parent, std::move(layoutChanged)) {
    setObjectName("GoToLineBar");
    range_ = new QLabel(this);
    range_->setObjectName("GoToLineRange");
    line_ = new QLineEdit(this);
    line_->setObjectName("GoToLineText");
    // Only digits can be typed: anything else is refused as it is typed.
    line_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), line_));
    range_->setBuddy(line_);
    go_ = new QPushButton("&Go", this);
    go_->setObjectName("GoToLineButton");
    go_->setFocusPolicy(Qt::TabFocus);  // a click leaves the focus in the box
    message()->setObjectName("GoToLineMessage");
    closeButton()->setObjectName("CloseGoToLineBar");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(range_);
    row->addWidget(line_, 1);
    row->addWidget(go_);
    row->addWidget(message(), 2);
    row->addWidget(closeButton());

    connect(go_, &QPushButton::clicked, this, [this] { go(); });
}

long GoToLineBar::showRange() {
    const long lines = editor_.SendScintilla(SourceMemo::SCI_GETLINECOUNT);
    range_->setText(QString("Go to line (1 - %1):").arg(lines));
    return lines;
}

void GoToLineBar::open() {
    showRange();
    showBar();
    say(line_, QString(), false);
    line_->setFocus();
    line_->selectAll();
}

void GoToLineBar::go() {
    // The text may have changed since the bar opened.
    const long lines = showRange();
    bool number = false;
    const qlonglong line = line_->text().toLongLong(&number);
    if (!number || line < 1 || line > lines) {
        say(line_, line_->text().isEmpty() ? "Type a line number" : "No such line", true);
        line_->setFocus();
        line_->selectAll();
        return;
    }
    say(line_, QString(), false);
    // Closed first, so that the line is centred on the editor's full height.
    closeBar();
    goToLineCentred(editor_, static_cast<std::size_t>(line - 1));
}

void GoToLineBar::enterPressed(bool) { go(); }

}  // namespace korvel::shell
