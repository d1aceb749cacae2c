#pragma once

#include <optional>
#include <string>

class QMimeData;
class QUrl;

namespace korvel::shell {

// The path of a local file URL as the bytes of the file name, taken from its percent-encoding,
// so that a name that is not valid UTF-8 survives; nothing for a URL that names no local file.
std::optional<std::string> localFileBytes(const QUrl& url);

// The file that a drag from a file manager carries: the path of its first local file, as the
// bytes of the file name (a name that is not valid UTF-8 survives), or nothing when the drag
// carries no local file.
std::optional<std::string> droppedFilePath(const QMimeData* data);

}  // namespace korvel::shell
