/*
 * Translates between the lines of a decode's line map and the lines an editor shows, which drift
 * apart once a line holds a CR or LF of its own. Breaks are counted per block by decoding its
 * bytes again into a string; measure turns those counts into running start lines, and the queries
 * work from these. They must be given the map that was measured, since the starts are indexed by
 * its blocks.
 */
#include "decoder/shown_lines.h"

#include <algorithm>

#include "base/errors.h"
#include "decoder/decode_context.h"
#include "decoder/output_lines.h"
#include "decoder/script_file.h"
#include "decoder/statements.h"

namespace korvel {

std::size_t countLineBreaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++breaks;
        } else if (text[i] == '\r') {
            ++breaks;
            // Steps over the LF of a CR LF pair so it counts once: CR CR LF gives 2.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return breaks;
}

std::size_t breaksInsideBlockLines(std::string_view block, const ConstantsTable& constants) {
    StringSink sink;
    OutputLines lines(sink);
    ScriptFile file = ScriptFile::fromMemory(block);
    // The depth of the blocks around it is only TABs in front of its lines: no breaks.
    DecodeContext context{file, lines, constants, {}};
    try {
        while (!file.atEnd()) {
            const StatementHandler handler = statementHandler(file.readByte());
            if (handler == nullptr) break;
            handler(context);
        }
    } catch (const Error&) {
        // Bytes that decoded into lines once do so again; a block cut here added nothing then.
    }
    lines.finish();
    const std::size_t breaks = countLineBreaks(sink.text());
    // Each added line accounts for one break, its ending: 5 breaks in 3 lines leave 2. The
    // comparison keeps the unsigned subtraction from wrapping.
    return breaks > lines.count() ? breaks - lines.count() : 0;
}

ShownLines ShownLines::measure(const LineMap& map, std::size_t mapLines, std::size_t headerBreaks,
                               const std::function<std::size_t(std::size_t)>& breaksOfBlock) {
    ShownLines shown;
    shown.headerBreaks_ = headerBreaks;
    shown.mapLines_ = mapLines;
    std::size_t breaks = headerBreaks;
    shown.firstShown_.reserve(map.blocks().size());
    for (std::size_t i = 0; i < map.blocks().size(); ++i) {
        shown.firstShown_.push_back(map.blocks()[i].firstLine + breaks);
        breaks += breaksOfBlock(i);
    }
    shown.allBreaks_ = breaks;
    // A map with no blocks still needs to tell the header's breaks apart from none.
    if (shown.firstShown_.empty() && breaks > 0) shown.firstShown_.push_back(mapLines + breaks);
    return shown;
}

std::size_t ShownLines::shownLineOfBlock(const LineMap& map, std::size_t block) const {
    if (identical()) return map.blocks()[block].firstLine;
    return firstShown_[block];
}

std::optional<std::size_t> ShownLines::blockOfShownLine(const LineMap& map,
                                                        std::size_t shownLine) const {
    if (identical()) return map.blockIndexOfLine(shownLine);
    const std::size_t blocks = map.blocks().size();
    // Bounded by the map's block count, so the entry measure adds for a map without blocks is not
    // taken for one.
    const auto end = firstShown_.begin() + static_cast<std::ptrdiff_t>(blocks);
    const auto after = std::upper_bound(firstShown_.begin(), end, shownLine);
    if (after == firstShown_.begin()) return std::nullopt;
    return static_cast<std::size_t>(after - firstShown_.begin() - 1);
}

std::size_t ShownLines::firstShownLine(const LineMap& map, std::size_t mapLine) const {
    if (identical()) return mapLine;
    if (mapLine >= mapLines_) return mapLine + allBreaks_;
    const std::optional<std::size_t> block = map.blockIndexOfLine(mapLine);
    if (!block) return mapLine;  // the comment lines; their breaks count as in the last one
    return firstShown_[*block] + (mapLine - map.blocks()[*block].firstLine);
}

std::size_t ShownLines::lastShownLine(const LineMap& map, std::size_t mapLine) const {
    if (identical()) return mapLine;
    return firstShownLine(map, mapLine + 1) - 1;
}

}  // namespace korvel
