#pragma once

#include <QFileDialog>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QFileSystemModel;

namespace korvel::shell {

// One entry of a dialog's file-type list: the text shown, and the patterns it lets through
// (in either case of letters).
struct FileFilter {
    QString description;
    QStringList patterns;
};

// A file dialog that lives as long as its window and is shown again and again. Its patterns
// match case-insensitively (INTRO.IBI is a compiled script like intro.ibi), a wildcard typed
// into the file-name box filters the list instead of naming a file, and the filter selected
// when the user confirms is the one selected at the next showing. Where the platform theme has
// a native file dialog (Qt's GTK theme) it is that one, which filters the list itself: it gets
// each filter as a Qt name filter of the same name, "Scripts (*.ibi *.IBI *.txt *.TXT)".
class FileDialog : public QFileDialog {
  public:
    FileDialog(QWidget* parent, const QString& title, std::vector<FileFilter> filters,
               int initialFilter, AcceptMode mode);

    // Shows the dialog modally with fileName in its file-name box. Returns the full path of the
    // chosen file as the file system spells it, its name's own bytes also when they are not
    // UTF-8 (which the dialog shows with replacement characters), or nothing when the user
    // cancels.
    std::optional<std::string> Execute(const QString& fileName);

    void accept() override;

  private:
    // The bytes of the path the user chose.
    std::string pathOfChoice() const;
    void closeCompletions();
    void applyPatterns(const QStringList& patterns);
    void applySelectedFilter();

    bool native_;
    std::vector<FileFilter> filters_;
    int confirmedFilter_;
    std::string chosenPath_;  // set when the user confirms
};

// The dialogs of the main window: Open, Save as, and File > Constants Table....
FileDialog* makeOpenDialog(QWidget* parent);
FileDialog* makeSaveDialog(QWidget* parent);
FileDialog* makeConstantsDialog(QWidget* parent);

}  // namespace korvel::shell
