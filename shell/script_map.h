#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "constants/constants_table.h"
#include "decoder/line_map.h"
#include "decoder/output_lines.h"
#include "decoder/shown_lines.h"
#include "shell/file_stamp.h"

namespace korvel::shell {

// What a decode of the desktop program tells about the bytes behind its text: the script's
// path, its stamp when it was opened for the decode (nothing when it is no regular file), where
// each line came from, and where those lines are among the editor's.
struct ScriptMap {
    std::string path;
    std::optional<FileStamp> stamp;
    LineMap lines;
    // How many lines the decode wrote, each ended by its CR LF.
    std::size_t lineCount = 0;
    ShownLines shown;

    // The block whose lines the editor's line is one of; none for the comment lines and the
    // empty line after the last CR LF.
    std::optional<std::size_t> blockOfEditorLine(std::size_t line) const {
        if (line >= shown.firstShownLine(lines, lineCount)) return std::nullopt;
        return shown.blockOfShownLine(lines, line);
    }
    // The block offset of the editor's line, LineMap::kNoBlock for a line no block added.
    std::uint64_t blockOffsetOfEditorLine(std::size_t line) const {
        const std::optional<std::size_t> block = blockOfEditorLine(line);
        return block ? lines.blocks()[*block].offset : LineMap::kNoBlock;
    }
    // The editor's line for a byte of the script: the first line of the block that holds it, or
    // the line an unknown code's report ends on; nothing for bytes no line came from.
    std::optional<std::size_t> editorLineOfByte(std::uint64_t offset) const;
};

// Hands the text of a decode on to sink, counting its CR and LF bytes on the way: a text with
// one of each for every line holds no break inside a line, and its lines are the editor's.
class BreakCountingSink final : public LineSink {
  public:
    explicit BreakCountingSink(LineSink& sink) : sink_(sink) {}
    void clear() override;
    void write(std::string_view bytes) override;
    // The CR and LF bytes written so far.
    std::uint64_t breakBytes() const { return breakBytes_; }

  private:
    LineSink& sink_;
    std::uint64_t breakBytes_ = 0;
};

// Works out map.shown after a decode of lines lines into counted, from the script open as fd
// (a regular file, read again only where a block holds a CR or LF byte).
void measureShownLines(ScriptMap& map, const BreakCountingSink& counted, std::size_t lines, int fd,
                       const ConstantsTable& constants);

}  // namespace korvel::shell
