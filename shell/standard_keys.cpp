#include "shell/standard_keys.h"

#include <QAction>
#include <utility>

#include "shell/source_memo.h"
#include "shell/tform1.h"

namespace korvel::shell {
namespace {

struct Fallback {
    QKeySequence::StandardKey key;
    QKeyCombination combination;
};

constexpr Fallback kFallbacks[] = {
    {QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {QKeySequence::Quit, Qt::CTRL | Qt::Key_Q},
    {QKeySequence::Replace, Qt::CTRL | Qt::Key_H},
    {QKeySequence::Find, Qt::CTRL | Qt::Key_F},
};

}  // namespace

QList<QKeySequence> standardKeys(QKeySequence::StandardKey key) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.isEmpty()) return keys;
    for (const Fallback& fallback : kFallbacks) {
        if (fallback.key == key) return {QKeySequence(fallback.combination)};
    }
    return keys;
}

void assignMenuKeys(TForm1& form) {
    const std::pair<QAction*, QKeySequence::StandardKey> commands[] = {
        {form.Open1, QKeySequence::New},
        {form.Open2, QKeySequence::Open},
        {form.Save1, QKeySequence::Save},
        {form.Saveas1, QKeySequence::SaveAs},
        {form.Exit1, QKeySequence::Quit},
        {form.Undo1, QKeySequence::Undo},
        {form.Redo1, QKeySequence::Redo},
        {form.Cut1, QKeySequence::Cut},
        {form.Copy1, QKeySequence::Copy},
        {form.Paste1, QKeySequence::Paste},
        {form.SelectAll1, QKeySequence::SelectAll},
    };
    // Every key the platform knows for the command, so that Shift+Del cuts as Ctrl+X does; the
    // menu shows the first.
    for (const auto& [action, key] : commands) action->setShortcuts(standardKeys(key));

    // A disabled command does not take its key either, and the Edit menu sets Undo and Redo
    // only when it opens: left as it last found them, Ctrl+Z would do nothing after the menu
    // had been opened with nothing to undo. Every change of the text (an undo or a redo too)
    // brings them up to date; a fresh text, whose undo history is emptied without a notice,
    // leaves them enabled, where they do nothing.
    SourceMemo* memo = form.sourcememo;
    QObject::connect(memo, &QsciScintilla::textChanged, &form, [&form, memo] {
        form.Undo1->setEnabled(memo->canUndo());
        form.Redo1->setEnabled(memo->canRedo());
    });
}

}  // namespace korvel::shell
