#include "shell/script_map.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace korvel::shell {

std::optional<std::size_t> ScriptMap::editorLineOfByte(std::uint64_t offset) const {
    const std::optional<std::size_t> line = lines.lineOfByte(offset);
    if (!line) return std::nullopt;
    // An unknown code's report is at the end of its line, which may show as more than one.
    if (lines.unknownCodeAt(offset)) return shown.lastShownLine(lines, *line);
    return shown.firstShownLine(lines, *line);
}

void BreakCountingSink::clear() {
    breakBytes_ = 0;
    sink_.clear();
}

void BreakCountingSink::write(std::string_view bytes) {
    // One plain count, which the compiler turns into vector code: a few milliseconds for the
    // text of a million lines, on the worker.
    std::uint64_t count = 0;
    for (const char byte : bytes)
        count += static_cast<std::uint64_t>((byte == '\r') | (byte == '\n'));
    breakBytes_ += count;
    sink_.write(bytes);
}

namespace {

// The bytes of the script's blocks, asked for in file order, read again in large windows.
class BlockReader {
  public:
    explicit BlockReader(int fd) : fd_(fd) {}

    // The bytes from offset to end; empty when they cannot be read again.
    std::string_view bytes(std::uint64_t offset, std::uint64_t end) {
        if (offset < start_ || end > start_ + window_.size()) fill(offset, end);
        if (offset < start_ || end > start_ + window_.size()) return {};
        return std::string_view(window_).substr(static_cast<std::size_t>(offset - start_),
                                                static_cast<std::size_t>(end - offset));
    }

  private:
    static constexpr std::uint64_t kWindow = std::uint64_t{1} << 20;

    void fill(std::uint64_t offset, std::uint64_t end) {
        start_ = offset;
        window_.assign(static_cast<std::size_t>(std::max(kWindow, end - offset)), '\0');
        std::size_t got = 0;
        while (got < window_.size()) {
            const ssize_t n = ::pread(fd_, window_.data() + got, window_.size() - got,
                                      static_cast<off_t>(offset + got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        window_.resize(got);
    }

    int fd_;
    std::uint64_t start_ = 0;
    std::string window_;
};

}  // namespace

void measureShownLines(ScriptMap& map, const BreakCountingSink& counted, std::size_t lines, int fd,
                       const ConstantsTable& constants) {
    map.lineCount = lines;
    // Every line ends in one CR and one LF; a byte more of either is a break inside a line.
    if (counted.breakBytes() == 2 * static_cast<std::uint64_t>(lines)) {
        map.shown = ShownLines();
        return;
    }
    const std::size_t headerBreaks = countLineBreaks(map.path);
    const bool readable = map.stamp.has_value();
    BlockReader reader(fd);
    map.shown = ShownLines::measure(map.lines, lines, headerBreaks, [&](std::size_t block) {
        if (!readable) return std::size_t{0};
        const std::string_view bytes =
            reader.bytes(map.lines.blocks()[block].offset, map.lines.blockEnd(block));
        // Only a text member can carry a break, and its bytes are the block's own.
        if (bytes.find_first_of("\r\n") == std::string_view::npos) return std::size_t{0};
        return breaksInsideBlockLines(bytes, constants);
    });
}

}  // namespace korvel::shell
