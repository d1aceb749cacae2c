#include "shell/window_icon.h"

#include <QSize>
#include <QString>

// The resources are compiled into the shell's static library, whose objects the linker takes
// only when something refers to them; this reference is what brings the icons in.
static void loadIconResources() { Q_INIT_RESOURCE(program_icon); }

namespace korvel::shell {

QIcon programIcon() {
    static const bool resourcesLoaded = [] {
        loadIconResources();
        return true;
    }();
    (void)resourcesLoaded;
    QIcon icon;
    for (const int size : kProgramIconSizes) {
        icon.addFile(QString(":/icons/korvel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace korvel::shell
