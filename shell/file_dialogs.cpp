#include "shell/file_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace korvel::shell {
namespace {

QStringList descriptionsOf(const std::vector<FileFilter>& filters) {
    QStringList descriptions;
    for (const FileFilter& filter : filters) descriptions.append(filter.description);
    return descriptions;
}

bool isWildcard(const QString& text) { return text.contains(u'*') || text.contains(u'?'); }

}  // namespace

FileDialog::FileDialog(QWidget* parent, const QString& title, std::vector<FileFilter> filters,
                       int initialFilter, AcceptMode mode)
    : QFileDialog(parent, title), filters_(std::move(filters)), confirmedFilter_(initialFilter) {
    // Qt's own dialog, the same on every desktop, and the one whose list we filter ourselves.
    setOption(DontUseNativeDialog);
    setAcceptMode(mode);
    setFileMode(AnyFile);
    setSizeGripEnabled(true);
    setFilter(filter() & ~QDir::CaseSensitive);
    setNameFilters(descriptionsOf(filters_));
    // The descriptions are for people ("Scripts (*.ibi; *.txt)"); the patterns are applied
    // here, after the dialog has applied what it reads out of the description.
    if (auto* types = findChild<QComboBox*>("fileTypeCombo")) {
        connect(types, &QComboBox::activated, this, [this] { applySelectedFilter(); });
    }
}

std::optional<std::string> FileDialog::Execute(const QString& fileName) {
    selectNameFilter(filters_[confirmedFilter_].description);
    applySelectedFilter();
    selectFile(fileName);
    if (exec() != Accepted) return std::nullopt;
    const qsizetype chosen = nameFilters().indexOf(selectedNameFilter());
    if (chosen >= 0) confirmedFilter_ = static_cast<int>(chosen);
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return QFile::encodeName(files.first()).toStdString();
}

void FileDialog::accept() {
    // As in the classic dialogs, "*.txt" typed as a name shows the matching files, unless a
    // file of that very name exists (this file system allows "*" and "?" in names).
    const auto* name = findChild<QLineEdit*>("fileNameEdit");
    const QStringList chosen = selectedFiles();
    const bool existingFile = !chosen.isEmpty() && QFileInfo::exists(chosen.first());
    if (name && isWildcard(name->text()) && !existingFile) {
        applyPatterns(name->text().split(u';', Qt::SkipEmptyParts));
        return;
    }
    QFileDialog::accept();
}

void FileDialog::applyPatterns(const QStringList& patterns) {
    QStringList trimmed;
    for (const QString& pattern : patterns) trimmed.append(pattern.trimmed());
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(trimmed);
}

void FileDialog::applySelectedFilter() {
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

}  // namespace korvel::shell
