#include "cli/stdout_sink.h"

#include <unistd.h>

#include <cerrno>

#include "base/errors.h"

namespace korvel {

void DescriptorSink::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwFileError(errno, {});
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace korvel
