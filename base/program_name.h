#pragma once

#include <string_view>

namespace korvel {

// The program's name with its version, as it stands in window titles and generated text.
inline constexpr std::string_view kProgramVersion = "Korvel v1.0";

}  // namespace korvel
