#pragma once

#include <cstddef>
#include <string>

#include "base/errors.h"

namespace korvel::cli {

// The message of error as korvel-decode prints it after the script's name. A script cut short
// is told with where, after the message that scripts matching it look for: "Read beyond end of
// file (block at byte 0x1F4, file ends at byte 0x203)". Every other message is as it is.
std::string errorText(const Error& error);

// How a script with unknown statement codes is named: "3 unknown statement codes", after the
// script's name. count is the number of bytes reported as unknown codes.
std::string unknownCodesText(std::size_t count);

}  // namespace korvel::cli
