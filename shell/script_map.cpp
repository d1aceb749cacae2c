#include "shell/script_map.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace korvel::shell {

std::optional<std::size_t> ScriptMap::editorLineOfByte(std::uint64_t offset) const {
    const std::optional<std::size_t> line = lines.lineOfByte(offset);
    if (!line) return std::nullopt;
    // An unknown code's report is at the end of its line, which may show as more than one.
    const auto& codes = lines.unknownCodes();
    const auto code = std::lower_bound(
        codes.begin(), codes.end(), offset,
        [](const LineMap::UnknownCode& unknown, std::uint64_t wanted) { return unknown.offset < wanted; });
    if (code != codes.end() && code->offset == offset) return shown.lastShownLine(lines, *line);
    return shown.firstShownLine(lines, *line);
}

void BreakCountingSink::clear() {
    carriageReturns_ = 0;
    lineFeeds_ = 0;
    sink_.clear();
}

void BreakCountingSink::write(std::string_view bytes) {
    // Two plain counts, which the compiler turns into vector code: a few milliseconds for the
    // text of a million lines.
    carriageReturns_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    lineFeeds_ += static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    sink_.write(bytes);
}

namespace {

// The bytes of block index as the decode took them; empty when they cannot be read again.
std::string blockBytes(const LineMap& map, std::size_t index, int fd) {
    const std::uint64_t offset = map.blocks()[index].offset;
    const std::uint64_t end = map.blockEnd(index);
    std::string bytes(static_cast<std::size_t>(end - offset), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got,
                                  static_cast<off_t>(offset + got));
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace

void measureShownLines(ScriptMap& map, const BreakCountingSink& counted, std::size_t lines,
                       int fd, const ConstantsTable& constants) {
    map.lineCount = lines;
    if (counted.carriageReturns() == lines && counted.lineFeeds() == lines) {
        map.shown = ShownLines();
        return;
    }
    const std::size_t headerBreaks = countLineBreaks(map.path);
    const bool readable = map.stamp.has_value();
    map.shown = ShownLines::measure(map.lines, lines, headerBreaks, [&](std::size_t block) {
        if (!readable) return std::size_t{0};
        const std::string bytes = blockBytes(map.lines, block, fd);
        // Only a text member can carry a break, and its bytes are the block's own.
        if (bytes.find_first_of("\r\n") == std::string::npos) return std::size_t{0};
        return breaksInsideBlockLines(bytes, constants);
    });
}

}  // namespace korvel::shell
