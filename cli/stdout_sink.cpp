/*
 * Writes to a descriptor and keeps the first failure's message, which later calls throw without
 * trying to write again.
 */
#include "cli/stdout_sink.h"

#include "base/errors.h"
#include "base/file_io.h"

namespace korvel {

void DescriptorSink::write(std::string_view bytes) {
    if (failure_.empty()) {
        const int error = writeAll(fd_, bytes);
        if (error == 0) return;
        failure_ = fileErrorMessage(error, {});
    }
    throw OutputError(failure_);
}

}  // namespace korvel
