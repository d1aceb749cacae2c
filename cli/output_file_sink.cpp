/*
 * Passes text on to the atomic replacement of one output file, turning an Error from a write or
 * commit into an OutputError; one from the constructor goes out as it is.
 */
#include "cli/output_file_sink.h"

#include "base/errors.h"

namespace korvel::cli {

OutputFileSink::OutputFileSink(const std::string& output, const std::string& confinedTo)
    : file_(output, AtomicReplace::Options{confinedTo}) {}

void OutputFileSink::write(std::string_view bytes) {
    try {
        file_.write(bytes);
    } catch (const Error& error) {
        rethrow(error);
    }
}

void OutputFileSink::commit() {
    try {
        file_.commit();
    } catch (const Error& error) {
        rethrow(error);
    }
}

// An empty backup path leaves the message unchanged.
void OutputFileSink::rethrow(const Error& error) const {
    std::string message = error.what();
    if (!file_.backupPath().empty())
        message.append("; the previous content is kept in ").append(file_.backupPath());
    throw OutputError(message);
}

}  // namespace korvel::cli
