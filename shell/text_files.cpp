#include "shell/text_files.h"

#include <memory>
#include <optional>

#include "base/atomic_replace.h"
#include "base/errors.h"
#include "base/file_io.h"

namespace korvel::shell {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr std::size_t kChunkSize = 256 * 1024;

// Makes every line break CR LF, across the pieces of one file: a CR at the end of one piece
// and an LF at the start of the next are still one line break.
class LineBreakNormalizer {
  public:
    void append(std::string_view in, std::string& out) {
        for (const char c : in) {
            const bool pairedLineFeed = afterCarriageReturn_ && c == kLineFeed;
            afterCarriageReturn_ = c == kCarriageReturn;
            if (pairedLineFeed) continue;
            if (c == kCarriageReturn || c == kLineFeed) {
                out.append("\r\n");
                continue;
            }
            out.push_back(c);
        }
    }

  private:
    bool afterCarriageReturn_ = false;  // the last byte was a CR, already written as CR LF
};

std::string streamWriteErrorMessage(const AtomicReplace& file) {
    std::string message(kStreamWriteError);
    // The old content could not be put back: tell the user where it is, or it is lost to them.
    if (!file.backupPath().empty())
        message.append("; the previous content is kept in ").append(file.backupPath());
    return message;
}

}  // namespace

std::string cannotOpenFileMessage(std::string_view path) {
    return std::string("Cannot open file ").append(path);
}

std::string cannotCreateFileMessage(std::string_view path) {
    return std::string("Cannot create file ").append(path);
}

void loadTextFile(const std::string& path, std::size_t capacity, LineSink& sink) {
    FileDescriptor file = openTextFile(path);
    loadTextFile(file, path, capacity, sink);
}

FileDescriptor openTextFile(const std::string& path) {
    FileDescriptor file;
    if (openForReading(path, file) != 0) throw Error(cannotOpenFileMessage(path));
    return file;
}

void loadTextFile(FileDescriptor& file, const std::string& path, std::size_t capacity,
                  LineSink& sink) {
    const auto chunk = std::make_unique<char[]>(kChunkSize);
    LineBreakNormalizer normalizer;
    std::string text;
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = readSome(file.get(), chunk.get(), kChunkSize);
        // A read that fails (an I/O error) means the file cannot be read as text.
        if (got < 0) throw Error(cannotOpenFileMessage(path));
        if (got == 0) return;
        text.clear();
        normalizer.append(std::string_view(chunk.get(), static_cast<std::size_t>(got)), text);
        if (text.size() > capacity - total) throw Error(std::string(kTextExceedsCapacity));
        total += text.size();
        sink.write(text);
    }
}

void saveTextFile(const std::string& path, std::string_view text) {
    std::optional<AtomicReplace> file;
    try {
        file.emplace(path);
    } catch (const Error&) {
        throw Error(cannotCreateFileMessage(path));
    }
    try {
        file->write(text);
        file->commit();
    } catch (const Error&) {
        throw Error(streamWriteErrorMessage(*file));
    }
}

}  // namespace korvel::shell
