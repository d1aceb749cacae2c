#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "constants/constants_table.h"

class QWidget;

namespace korvel::shell {

class DocumentStatus;
class FileDialog;

// The constants table the main window decodes with, and where it came from: loaded at
// start-up (the file named on the command line, else the default one of table_location.h),
// and replaced for the rest of the run when the user picks another with File > Constants
// Table.... The status bar always names the table in use.
//
// A table that does not load never stops anything. At start-up its error box names the file
// and the cause ("Cannot load constants table PATH: File not found."), and the entries read
// before the error are used, none when the file did not open: floats are then shown as
// numbers. A table picked later replaces the one in use only when it loads whole; otherwise
// the error box says so and the table in use stays.
class ConstantsChoice : public QObject {
  public:
    ConstantsChoice(QWidget& window, DocumentStatus& status);
    ~ConstantsChoice() override;

    const ConstantsTable& table() const { return *table_; }
    const std::string& path() const { return path_; }

    // Loads the table at named, or else the default one.
    void loadAtStartup(const std::optional<std::string>& named);
    // Asks for a table with the Open dialog and loads it. True when it replaced the table in
    // use; false when the user cancelled or it did not load.
    bool chooseAnother();
    // Releases the entries, when the window closes.
    void release() { table_->FreeConstants(); }

    FileDialog* dialog() const { return dialog_; }

  private:
    void show(std::size_t entries, bool complete, bool readAsOneLine);

    QWidget& window_;
    DocumentStatus& status_;
    FileDialog* dialog_;
    std::unique_ptr<ConstantsTable> table_;
    std::string path_;
};

}  // namespace korvel::shell
