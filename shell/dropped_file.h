#pragma once

#include <optional>
#include <string>

class QMimeData;

namespace korvel::shell {

// The file that a drag from a file manager carries: the path of its first local file, as the
// bytes of the file name (a name that is not valid UTF-8 survives), or nothing when the drag
// carries no local file.
std::optional<std::string> droppedFilePath(const QMimeData* data);

}  // namespace korvel::shell
