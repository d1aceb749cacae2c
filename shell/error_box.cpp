#include "shell/error_box.h"

#include <QFile>
#include <QMessageBox>
#include <QString>
#include <new>

namespace korvel::shell {
namespace {

constexpr unsigned char kFullStop = '.';
constexpr std::string_view kOutOfMemory = "Out of memory";

}  // namespace

std::string withFullStop(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > kFullStop) text.push_back('.');
    return text;
}

void showErrorBox(QWidget* owner, std::string_view message) {
    // Messages carry file names, which are bytes in the file system's encoding.
    const QString text = QFile::decodeName(QByteArray::fromStdString(withFullStop(message)));
    const QString title = QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size());
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    owner && owner->isVisible() ? owner : nullptr);
    box.setObjectName("ErrorBox");
    // A file name such as "<b>x" must show as typed, not as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void showError(QWidget* owner, const std::exception& error) {
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    showErrorBox(owner, outOfMemory ? kOutOfMemory : std::string_view(error.what()));
}

void runGuarded(QWidget* owner, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        showError(owner, error);
    }
}

}  // namespace korvel::shell
