#include "shell/korvel_application.h"

#include <QSettings>
#include <exception>

#include "shell/error_box.h"
#include "shell/window_icon.h"

namespace korvel::shell {

namespace {

// A folder that can never be created, so no settings file can be read or written there.
constexpr const char* kNowhere = "/dev/null";

}  // namespace

KorvelApplication::KorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The program keeps nothing between runs. Qt's file dialogs would otherwise remember the
    // last folder and their layout in a settings file of their own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kNowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, kNowhere);
    // The icon of every window that has none of its own, message boxes and dialogs too.
    setWindowIcon(programIcon());
}

bool KorvelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(activeWindow(), error);
    }
    return false;
}

}  // namespace korvel::shell
