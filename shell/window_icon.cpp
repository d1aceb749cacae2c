#include "shell/window_icon.h"

#include <QSize>
#include <QString>

// The resources are compiled into the shell's static library, whose objects the linker takes
// only when something refers to them; this reference is what brings the icons in.
static void loadIconResources() { Q_INIT_RESOURCE(program_icon); }

namespace korvel::shell {
namespace {

constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

}  // namespace

QIcon programIcon() {
    static const bool resourcesLoaded = [] {
        loadIconResources();
        return true;
    }();
    (void)resourcesLoaded;
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addFile(QString(":/icons/korvel-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace korvel::shell
