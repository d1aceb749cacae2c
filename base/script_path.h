#pragma once

#include <string_view>

namespace korvel {

// The compiled-script test: a path whose last three characters, with a to z upper-cased, are
// "IBI" is a compiled script to decode; any other path is a text file. No dot is needed before
// them, and nothing else of the name is looked at (INTRO.IBI, intro.Ibi and introibi pass).
constexpr bool isCompiledScriptPath(std::string_view path) {
    if (path.size() < 3) return false;
    const std::string_view tail = path.substr(path.size() - 3);
    constexpr std::string_view kExtension = "IBI";
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = tail[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != kExtension[i]) return false;
    }
    return true;
}

}  // namespace korvel
