#include "modal_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace korvel::shell::testing {
namespace {

constexpr int kPollMilliseconds = 10;
constexpr int kMostPolls = 500;  // five seconds

}  // namespace

QString ModalScript::failure() const {
    if (!failure_.isEmpty()) return failure_;
    if (!steps_.empty()) return QString("%1 step(s) found no window").arg(steps_.size());
    return {};
}

void ModalScript::schedule() {
    QTimer::singleShot(kPollMilliseconds, &context_, [this] { poll(); });
}

void ModalScript::poll() {
    QWidget* window = QApplication::activeModalWidget();
    // A window whose answer is still running is passed over, so a later step waits for the nested
    // window instead of acting on the outer one.
    const bool busy = std::find(acting_.begin(), acting_.end(), window) != acting_.end();
    const bool waiting = window && !busy && window->isVisible();
    if (steps_.empty()) {
        // Every step is answered: watch that no modal window is left open with none to close it.
        if (!waiting) return;
        if (++polls_ < kMostPolls) {
            schedule();
            return;
        }
        failure_ = QString("a %1 stayed open").arg(window->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        return;
    }
    if (waiting && window->metaObject()->inherits(steps_.front().type)) {
        // The step leaves the queue before its answer runs, because a nested event loop may call
        // poll() again meanwhile and must find the next step in front.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        polls_ = 0;
        // Poll on while the answer runs: it may open the next modal window itself.
        schedule();
        acting_.push_back(window);
        step.answer(window);
        // Nested answers finish before outer ones, so the last entry is this window.
        acting_.pop_back();
        return;
    }
    if (++polls_ < kMostPolls) {
        schedule();
        return;
    }
    failure_ = QString("no %1 appeared").arg(steps_.front().type->className());
    steps_.clear();
    // A busy window is left for its own running answer to close.
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && !busy) dialog->reject();
}

void choosePath(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // Into the name box first, as a person clicks there before typing: with the focus there, a
    // new name also takes the list's selection away from a file picked before. (The window
    // that was active before a message box over the dialog is not made active again by itself.)
    dialog->activateWindow();
    (void)QTest::qWaitForWindowActive(dialog);
    name->setFocus(Qt::MouseFocusReason);
    name->setText(path);
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    const auto which = dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open;
    buttons->button(which)->click();
}

void choosePath(QFileDialog* dialog, const std::string& path) {
    choosePath(dialog, QFile::decodeName(QByteArray::fromStdString(path)));
}

void cancelDialog(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

void ShownBox::read(QMessageBox* box) {
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    format = box->textFormat();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != box && window->isVisible()) anyWindowVisible = true;
    }
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
        return;
    }
    // Without an OK button the box is still closed, so the blocked caller can go on.
    box->done(0);
}

void discardChanges(QMessageBox* question) { question->button(QMessageBox::Discard)->click(); }

}  // namespace korvel::shell::testing
