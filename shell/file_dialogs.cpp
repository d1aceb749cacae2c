#include "shell/file_dialogs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <memory>

#include "shell/dropped_file.h"

namespace korvel::shell {
namespace {

QStringList descriptionsOf(const std::vector<FileFilter>& filters) {
    QStringList descriptions;
    for (const FileFilter& filter : filters) descriptions.append(filter.description);
    return descriptions;
}

// The filters in the form Qt hands to a native dialog, which reads the patterns out of the
// parentheses, separated by spaces, and matches them case-sensitively: the name of each, then
// its patterns as given and in capitals.
QStringList nativeNameFiltersOf(const std::vector<FileFilter>& filters) {
    QStringList nameFilters;
    for (const FileFilter& filter : filters) {
        QStringList patterns = filter.patterns;
        for (const QString& pattern : filter.patterns) patterns.append(pattern.toUpper());
        patterns.removeDuplicates();
        const QString name = filter.description.left(filter.description.indexOf(" ("));
        nameFilters.append(name + " (" + patterns.join(u' ') + ")");
    }
    return nameFilters;
}

bool isWildcard(const QString& text) { return text.contains(u'*') || text.contains(u'?'); }

// Whether path names anything, a dangling link too.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The one entry of folder whose name the toolkit shows as shown; nothing when none or several.
std::optional<std::string> onlyEntryShownAs(const std::string& folder, const QString& shown) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), &::closedir);
    if (!entries) return std::nullopt;
    std::optional<std::string> found;
    int matches = 0;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (QFile::decodeName(entry->d_name) != shown) continue;
        found = entry->d_name;
        ++matches;
    }
    return matches == 1 ? found : std::nullopt;
}

// The bytes of the path that the toolkit shows as shown. QFile::encodeName cannot give back a
// name that is not UTF-8: its stray bytes were decoded to replacement characters, which encode
// to other bytes, so the dialog's answer names another file, or none. Each part of the path that
// holds a replacement character and names nothing as encoded is therefore looked up among the
// names in its folder that the toolkit shows the same way: the exact encoding wins, and a lossy
// match counts only when it is the one match. A part that matches nothing (the name of a new
// file) stays as encoded.
std::string originalPath(const QString& shown) {
    const QByteArray exact = QFile::encodeName(shown);
    if (exists(exact.toStdString())) return exact.toStdString();
    std::string path;
    const QStringList parts = shown.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) path.push_back('/');
        const QString& part = parts[i];
        const std::string encoded = QFile::encodeName(part).toStdString();
        if (!part.contains(QChar::ReplacementCharacter) || exists(path + encoded)) {
            path += encoded;
            continue;
        }
        path += onlyEntryShownAs(path.empty() ? std::string(".") : path, part).value_or(encoded);
    }
    return path;
}

}  // namespace

FileDialog::FileDialog(QWidget* parent, const QString& title, std::vector<FileFilter> filters,
                       int initialFilter, AcceptMode mode)
    : QFileDialog(parent, title),
      // Qt asks the platform theme for a native dialog and builds its own widgets only when
      // there is none (offscreen and in a plain X11 session).
      native_(findChild<QLineEdit*>("fileNameEdit") == nullptr),
      filters_(std::move(filters)),
      confirmedFilter_(initialFilter) {
    // Elsewhere Qt's own dialog, the one whose list we filter ourselves.
    if (!native_) setOption(DontUseNativeDialog);
    setAcceptMode(mode);
    setFileMode(AnyFile);
    setSizeGripEnabled(true);
    setFilter(filter() & ~QDir::CaseSensitive);
    setNameFilters(native_ ? nativeNameFiltersOf(filters_) : descriptionsOf(filters_));
    // The descriptions are for people ("Scripts (*.ibi; *.txt)"); the patterns are applied
    // here, after the dialog has applied what it reads out of the description.
    if (auto* types = findChild<QComboBox*>("fileTypeCombo")) {
        connect(types, &QComboBox::activated, this, [this] { applySelectedFilter(); });
    }
}

std::optional<std::string> FileDialog::Execute(const QString& fileName) {
    selectNameFilter(nameFilters().value(confirmedFilter_));
    applySelectedFilter();
    selectFile(fileName);
    chosenPath_.clear();
    if (exec() != Accepted) return std::nullopt;
    const qsizetype chosen = nameFilters().indexOf(selectedNameFilter());
    if (chosen >= 0) confirmedFilter_ = static_cast<int>(chosen);
    if (chosenPath_.empty()) return std::nullopt;
    return chosenPath_;
}

void FileDialog::accept() {
    // A path typed in full and confirmed with Enter leaves the name box's list of completions
    // on screen (Qt 6.4), where it would stay over the closed dialog and take the next key.
    closeCompletions();
    chosenPath_ = pathOfChoice();
    // As in the classic dialogs, "*.txt" typed as a name shows the matching files, unless a
    // file of that very name exists (this file system allows "*" and "?" in names).
    const auto* name = findChild<QLineEdit*>("fileNameEdit");
    if (name && isWildcard(name->text()) && !exists(chosenPath_)) {
        applyPatterns(name->text().split(u';', Qt::SkipEmptyParts));
        return;
    }
    // The dialog asks before it replaces a file it sees; one that it sees under another name
    // (a name that is not UTF-8) gets the same question here. No cancels the save.
    const QStringList chosen = selectedFiles();
    if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) && !chosen.isEmpty() &&
        !QFileInfo::exists(chosen.first()) && exists(chosenPath_) && !isFolder(chosenPath_)) {
        const QString question = tr("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(chosen.first()).fileName());
        if (QMessageBox::warning(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) != QMessageBox::Yes) {
            reject();
            return;
        }
    }
    QFileDialog::accept();
}

std::string FileDialog::pathOfChoice() const {
    // A native dialog may answer with URLs whose percent-encoding holds the name's own bytes.
    const QList<QUrl> urls = selectedUrls();
    if (!urls.isEmpty()) {
        const std::optional<std::string> bytes = localFileBytes(urls.first());
        if (bytes && exists(*bytes)) return *bytes;
    }
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : originalPath(files.first());
}

void FileDialog::closeCompletions() {
    const auto* name = findChild<QLineEdit*>("fileNameEdit");
    if (name && name->completer() && name->completer()->popup())
        name->completer()->popup()->hide();
}

void FileDialog::applyPatterns(const QStringList& patterns) {
    QStringList trimmed;
    for (const QString& pattern : patterns) trimmed.append(pattern.trimmed());
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(trimmed);
}

void FileDialog::applySelectedFilter() {
    if (native_) return;
    const qsizetype index = nameFilters().indexOf(selectedNameFilter());
    if (index < 0 || index >= static_cast<qsizetype>(filters_.size())) return;
    applyPatterns(filters_[static_cast<std::size_t>(index)].patterns);
}

FileDialog* makeOpenDialog(QWidget* parent) {
    // "*.*" stands for every file, with or without a dot in its name.
    auto* dialog = new FileDialog(parent, "Choose a scriptfile...",
                                  {{"Compiled Script (*.ibi)", {"*.ibi"}},
                                   {"Source Text (*.txt)", {"*.txt"}},
                                   {"Scripts (*.ibi; *.txt)", {"*.ibi", "*.txt"}},
                                   {"All Files (*.*)", {"*"}}},
                                  2, QFileDialog::AcceptOpen);
    dialog->setObjectName("OpenDialog1");
    return dialog;
}

FileDialog* makeSaveDialog(QWidget* parent) {
    auto* dialog = new FileDialog(parent, "Save source text as...",
                                  {{"Source Text (*.txt)", {"*.txt"}}, {"All Files (*.*)", {"*"}}},
                                  0, QFileDialog::AcceptSave);
    dialog->setObjectName("SaveDialog1");
    dialog->setDefaultSuffix("txt");
    return dialog;
}

FileDialog* makeConstantsDialog(QWidget* parent) {
    auto* dialog = new FileDialog(parent, "Choose a constants table...",
                                  {{"Constants Table (*.ini)", {"*.ini"}},
                                   {"All Files (*.*)", {"*"}}},
                                  0, QFileDialog::AcceptOpen);
    dialog->setObjectName("ConstantsDialog1");
    return dialog;
}

}  // namespace korvel::shell
