#pragma once

#include <QIcon>
#include <QList>

namespace korvel::shell {

// The sizes, in pixels, at which the program's icon is drawn from a picture of its own.
inline const QList<int> kProgramIconSizes{16, 32, 48, 64, 128, 256};

// The program's icon, for its windows and the application: every size of it, from the
// program's own resources, so it shows without any image plugin and wherever the program is.
QIcon programIcon();

}  // namespace korvel::shell
