/*
 * Words the messages printed after a script's name.
 */
#include "cli/error_text.h"

#include "decoder/script_file.h"

namespace korvel::cli {

std::string errorText(const Error& error) {
    std::string text = error.what();
    // The cast is to a pointer, so any other kind of error gives null and keeps its plain message.
    if (const auto* cut = dynamic_cast<const ReadBeyondEndError*>(&error))
        text.append(" (").append(describeCut(*cut)).append(")");
    return text;
}

std::string unknownCodesText(std::size_t count) {
    return std::to_string(count) +
           (count == 1 ? " unknown statement code" : " unknown statement codes");
}

}  // namespace korvel::cli
