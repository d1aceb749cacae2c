#include "shell/dropped_file.h"

#include <QByteArray>
#include <QMimeData>
#include <QUrl>

namespace korvel::shell {

std::optional<std::string> localFileBytes(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // The URL's path still percent-encoded gives back the file name's own bytes; decoding it
    // to text first would turn bytes that are not UTF-8 into replacement characters.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return QByteArray::fromPercentEncoding(encoded).toStdString();
}

std::optional<std::string> droppedFilePath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (std::optional<std::string> path = localFileBytes(url)) return path;
    }
    return std::nullopt;
}

}  // namespace korvel::shell
