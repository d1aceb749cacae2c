#pragma once

#include <QIcon>

namespace korvel::shell {

// The program's icon, for its windows and the application: a picture of its own at 16, 32, 48,
// 64, 128 and 256 pixels, from the program's resources, so that it shows without any image
// plugin and wherever the program is installed.
QIcon programIcon();

}  // namespace korvel::shell
