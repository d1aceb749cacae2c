#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/file_io.h"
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
// byte is kept. A FIFO without a writer loads as empty; the open never waits. Throws "Cannot
// open file %s" when the file cannot be opened or read (a folder among them), and "Text
// exceeds memo capacity" as soon as the text would pass capacity bytes (an endless source such
// as a pipe stops there); sink has received the text before that point.
void loadTextFile(const std::string& path, std::size_t capacity, LineSink& sink);

// The two halves of loadTextFile, for a caller that must know the file opens before it gives
// up what it holds: the open, which throws "Cannot open file %s", and the load of the file so
// opened, whose errors name path.
FileDescriptor openTextFile(const std::string& path);
void loadTextFile(FileDescriptor& file, const std::string& path, std::size_t capacity,
                  LineSink& sink);

// Writes text to path through AtomicReplace (base/atomic_replace.h), whole or not at all: a
// failure leaves an existing file as it was. Links are written through, a replaced file keeps
// its permissions, and a writable file that cannot be replaced by a rename (in a read-only
// folder, or mounted over another) is written in place. Throws "Cannot create file %s" when
// the file cannot be created or replaced (a missing folder, a write-protected file, a target
// that is no regular file, such as a FIFO or a device) and "Stream write error" when the bytes
// cannot all be written (a full disk); should the old content of a file written in place not
// come back after that, the message goes on to say where it was kept.
void saveTextFile(const std::string& path, std::string_view text);

}  // namespace korvel::shell
