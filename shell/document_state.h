#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace korvel::shell {

class SourceMemo;

// The document of the main window: which file it is, whether its text changed since it was
// last loaded, decoded, saved or made new, and what it was decoded from. Whether the text
// changed is the editor's save point, so undoing back to the saved text counts as unchanged.
class DocumentState : public QObject {
    Q_OBJECT

  public:
    explicit DocumentState(SourceMemo& memo, QObject* parent = nullptr);

    // The file of a titled document, the one File > Save writes; nothing for an untitled one.
    const std::optional<std::string>& path() const { return path_; }
    bool isChanged() const;
    // The script an untitled document was decoded from, and how many unknown statement codes
    // that decode reported: nothing when the decode stopped at an error before its end.
    const std::optional<std::string>& decodedFrom() const { return decodedFrom_; }
    std::optional<std::size_t> unknownCodes() const { return unknownCodes_; }
    // How many lines a decode or a load that the user stopped left in the editor; nothing when
    // the last one was not stopped.
    std::optional<std::size_t> keptLines() const { return keptLines_; }

    // A new, empty document; also what a load that failed part-way leaves.
    void setUntitled();
    // A text file loaded, or the text saved to path.
    void setTitled(const std::string& path);
    // An untitled document decoded from script (see unknownCodes).
    void setDecoded(const std::string& script, std::optional<std::size_t> unknownCodes);
    // The decode or the load of the document was stopped by the user, leaving lines lines of
    // it; the rest of the document (the script it was decoded from) stays as it was.
    void setStopped(std::size_t lines);
    // The text as it is now counts as unchanged.
    void markUnchanged();

    // The name the Save as dialog offers: after a decode the script's name with ".txt", in the
    // script's folder; otherwise "*.txt", which lists the text files of the dialog's folder.
    QString suggestedSaveName() const;

    // Whether a command that replaces the document (New, Open, a drop, closing the window)
    // may go on. An unchanged text goes at once; a changed one asks "Save changes to ...?":
    // Save runs save and goes on once the text is saved (a cancelled save dialog stops the
    // command, and so does a failed save, whose error passes on to the caller), Discard goes
    // on, Cancel stops with everything as it was.
    bool mayReplace(QWidget* owner, const std::function<void()>& save);

  signals:
    // Anything above changed: the file, the decode, or whether the text changed.
    void stateChanged();

  private:
    SourceMemo& memo_;
    std::optional<std::string> path_;
    std::optional<std::string> decodedFrom_;
    std::optional<std::size_t> unknownCodes_;
    std::optional<std::size_t> keptLines_;
};

}  // namespace korvel::shell
