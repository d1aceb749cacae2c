#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decoder/output_lines.h"

namespace korvel::shell {

// The most text the editor takes from a file or a decode, in bytes with every CR LF counted.
inline constexpr std::size_t kMemoCapacity = std::size_t{512} * 1024 * 1024;

inline constexpr std::string_view kStreamWriteError = "Stream write error";

// "Cannot open file " or "Cannot create file " followed by the path.
std::string cannotOpenFileMessage(std::string_view path);
std::string cannotCreateFileMessage(std::string_view path);

// Reads the text file at path and hands its text to sink in pieces, every line break made
// CR LF: a CR LF pair stays as it is, a lone CR and a lone LF each become CR LF, and every other
// byte is kept. Throws "Cannot open file %s" when the file cannot be opened or read, and "Text
// exceeds memo capacity" as soon as the text would pass capacity bytes (an endless source such
// as a pipe stops there); sink has received the text before that point.
void loadTextFile(const std::string& path, std::size_t capacity, LineSink& sink);

// Writes text to path, whole or not at all: the bytes go into a new file beside the target,
// which replaces the target only once every byte is on disk, so a failure leaves an existing
// file exactly as it was. The target keeps its permissions; a symbolic link is written through
// (it stays a link and the file it points to gets the text). Throws "Cannot create file %s"
// when the file cannot be created or replaced (a folder without write access, a write-protected
// file) and "Stream write error" when the bytes cannot all be written (a full disk).
void saveTextFile(const std::string& path, std::string_view text);

}  // namespace korvel::shell
