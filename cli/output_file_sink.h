#pragma once

#include <string>
#include <string_view>

#include "base/atomic_replace.h"
#include "base/errors.h"
#include "decoder/output_lines.h"

namespace korvel::cli {

// Writes one batch output whole or not at all, through the atomic replace (see
// base/atomic_replace.h for what it guarantees). A failed write throws OutputError, so that the
// batch names the output rather than the script.
class OutputFileSink final : public LineSink {
public:
    // Throws Error when the output cannot be written; its folder must lie inside the real
    // folder confinedTo.
    OutputFileSink(const std::string& output, const std::string& confinedTo);

    void write(std::string_view bytes) override;
    // Makes the text the output's. Throws Error (with the cause, and where the old content was
    // kept should it have been left in a backup).
    void commit();

private:
    [[noreturn]] void rethrow(const Error& error) const;

    AtomicReplace file_;
};

}  // namespace korvel::cli
