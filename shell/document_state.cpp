/*
 * Keeps track of what the main window's document is and asks before a changed text is replaced.
 * The setters for a new, titled or decoded document clear the values left from the former one,
 * then emit stateChanged. Whether the text changed is not stored here but asked of the memo, whose
 * own signal is passed on as stateChanged. setStopped only adds a line count, which the other
 * setters clear, so it has to be called after them.
 */
#include "shell/document_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "shell/error_box.h"
#include "shell/source_memo.h"

namespace korvel::shell {
namespace {

const QString kAnyTextFile = "*.txt";

QString shownPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The script's name with ".txt" in place of ".ibi", or after the whole name when it does not
// end in ".ibi" (a script may be named "introibi").
QString textNameFor(const QString& scriptName) {
    const QString extension = ".ibi";
    // The size test keeps a script named just '.ibi' from losing its whole name: it becomes
    // '.ibi.txt'. 'intro.IBI' becomes 'intro.txt', and 'introibi' becomes 'introibi.txt'.
    if (scriptName.size() > extension.size() &&
        scriptName.endsWith(extension, Qt::CaseInsensitive)) {
        return scriptName.chopped(extension.size()) + ".txt";
    }
    return scriptName + ".txt";
}

}  // namespace

DocumentState::DocumentState(SourceMemo& memo, QObject* parent) : QObject(parent), memo_(memo) {
    connect(&memo_, &SourceMemo::modificationChanged, this, &DocumentState::stateChanged);
}

bool DocumentState::isChanged() const { return memo_.isModified(); }

void DocumentState::setUntitled() {
    path_.reset();
    decodedFrom_.reset();
    unknownCodes_.reset();
    keptLines_.reset();
    emit stateChanged();
}

void DocumentState::setTitled(const std::string& path) {
    path_ = path;
    // Once a decoded text is saved its script is forgotten, so suggestedSaveName goes back to
    // '*.txt'.
    decodedFrom_.reset();
    unknownCodes_.reset();
    keptLines_.reset();
    emit stateChanged();
}

void DocumentState::setDecoded(const std::string& script, std::optional<std::size_t> unknownCodes) {
    path_.reset();
    decodedFrom_ = script;
    unknownCodes_ = unknownCodes;
    keptLines_.reset();
    emit stateChanged();
}

void DocumentState::setStopped(std::size_t lines) {
    keptLines_ = lines;
    emit stateChanged();
}

void DocumentState::markUnchanged() { memo_.setModified(false); }

QString DocumentState::suggestedSaveName() const {
    if (!decodedFrom_) return kAnyTextFile;
    const QFileInfo script(shownPath(*decodedFrom_));
    // A relative script path is resolved against the current folder, and cleanPath takes out steps
    // such as '..': '/data/x/../intro.ibi' offers '/data/intro.txt'.
    return QDir::cleanPath(script.absoluteDir().filePath(textNameFor(script.fileName())));
}

bool DocumentState::mayReplace(QWidget* owner, const std::function<void()>& save) {
    if (!isChanged()) return true;
    const QString text = path_ ? "Save changes to " + shownPath(*path_) + "?"
                               : QString("Save changes to the untitled document?");
    const QString title = QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size());
    QMessageBox box(QMessageBox::Warning, title, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    owner && owner->isVisible() ? owner : nullptr);
    box.setObjectName("SaveChangesBox");
    box.setDefaultButton(QMessageBox::Save);
    // A file name such as "<b>x" must show as typed, not as markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
        case QMessageBox::Save:
            save();
            // Still changed: the user cancelled the save dialog.
            return !isChanged();
        case QMessageBox::Discard:
            return true;
        // Cancel ends here, and so does closing the box or pressing Esc, so the document is given
        // up only by an explicit choice.
        default:
            return false;
    }
}

}  // namespace korvel::shell
