#pragma once

#include <cstddef>

namespace korvel {

// The bounds of a constants file, which keep a load's memory and time bounded whatever it reads,
// an endless source such as /dev/zero included. A real table is a few hundred short lines.

// A line longer than this, in bytes without its line end, cannot be a constant: it is skipped
// like any other line that does not read, and only this much of it is ever held.
inline constexpr std::size_t kMaxConstantsLineBytes = 64 * 1024;

// The most of a file that is read, in bytes before the first Ctrl-Z, and the most entries one
// load adds. Past either the load stops with "Constants file too large", keeping the entries
// of the lines that ended before.
inline constexpr std::size_t kMaxConstantsFileBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxConstants = 1024 * 1024;

}  // namespace korvel
