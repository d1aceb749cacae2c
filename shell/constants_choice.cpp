#include "shell/constants_choice.h"

#include <QWidget>

#include "base/errors.h"
#include "shell/document_status.h"
#include "shell/error_box.h"
#include "shell/file_dialogs.h"

namespace korvel::shell {
namespace {

// The first line of every box about a table that did not load.
std::string cannotLoad(const std::string& path, const Error& error) {
    return "Cannot load constants table " + path + ": " + withFullStop(error.what());
}

std::string counted(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " name" : " names");
}

}  // namespace

ConstantsChoice::ConstantsChoice(QWidget& window, DocumentStatus& status)
    : QObject(&window),
      window_(window),
      status_(status),
      dialog_(makeConstantsDialog(&window)),
      table_(std::make_unique<ConstantsTable>()) {}

ConstantsChoice::~ConstantsChoice() = default;

void ConstantsChoice::loadAtStartup(const std::optional<std::string>& named) {
    table_->FreeConstants();
    path_ = named.value_or(defaultConstantsPath());
    try {
        const ConstantsLoad load = table_->LoadConstantsFrom(path_);
        show(load.entries, true, load.readAsOneLine);
    } catch (const Error& error) {
        // The load's own rule: the entries read before the error stay, and are used.
        show(table_->size(), false, false);
        const std::size_t kept = table_->size();
        const std::string rest = kept == 0 ? "Floats will be shown as numbers."
                                           : "The " + counted(kept) +
                                                 (kept == 1 ? " read before the error is"
                                                            : " read before the error are") +
                                                 " used; other floats will be shown as numbers.";
        showErrorBox(&window_, cannotLoad(path_, error) + "\n" + rest);
    }
}

bool ConstantsChoice::chooseAnother() {
    const std::optional<std::string> chosen = dialog_->Execute(QString());
    if (!chosen) return false;
    // Read into a table of its own, so that a table that fails part-way leaves the one in use
    // whole; decodes only ever see a table that is complete.
    auto table = std::make_unique<ConstantsTable>();
    ConstantsLoad load;
    try {
        load = table->LoadConstantsFrom(*chosen);
    } catch (const Error& error) {
        showErrorBox(&window_,
                     cannotLoad(*chosen, error) + "\nThe table in use stays: " + path_ + ".");
        return false;
    }
    table_ = std::move(table);
    path_ = *chosen;
    show(load.entries, true, load.readAsOneLine);
    return true;
}

void ConstantsChoice::show(std::size_t entries, bool complete, bool readAsOneLine) {
    status_.showConstants({path_, entries, complete, readAsOneLine});
}

}  // namespace korvel::shell
