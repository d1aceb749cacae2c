#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "constants/constants_table.h"
#include "decoder/line_map.h"

namespace korvel {

// The line breaks in text as an editor counts them: CR LF as one, a lone CR and a lone LF as
// one each. Text ending in a break has one line more than it has breaks.
std::size_t countLineBreaks(std::string_view text);

// The breaks inside the lines that one block adds, besides the CR LF that ends each of them: a
// text member may hold CR or LF bytes, which the decoder copies into its line unchanged. The
// block is decoded once more on its own, from the bytes of its code byte to its end (those the
// map says it took; any blocks that added no line after it included), and the breaks of what
// it writes counted.
std::size_t breaksInsideBlockLines(std::string_view block, const ConstantsTable& constants);

// Where each line of a line map starts among the lines an editor shows. They are the same lines
// unless a line holds a break of its own (a text member with CR or LF, a path with one), which
// the editor shows as more than one line. Only block boundaries are exact: the lines after the
// first of a block are counted as if its breaks were all in its last line.
class ShownLines {
public:
    // Every line shown as one: the decode's text has no break inside a line.
    ShownLines() = default;

    // The shown lines of a decode of mapLines lines whose text has breaks inside its lines:
    // headerBreaks inside the comment lines, and breaksOfBlock(i) inside the lines of block i of
    // the map.
    static ShownLines measure(const LineMap& map, std::size_t mapLines, std::size_t headerBreaks,
                              const std::function<std::size_t(std::size_t)>& breaksOfBlock);

    bool identical() const { return firstShown_.empty(); }

    // The shown line on which block i of map starts.
    std::size_t shownLineOfBlock(const LineMap& map, std::size_t block) const;
    // The block whose lines a shown line is one of; empty for the comment lines at the top.
    std::optional<std::size_t> blockOfShownLine(const LineMap& map, std::size_t shownLine) const;
    // The first and the last shown line of a map line. The last one is where text appended to
    // the map line ends up (the report of an unknown code).
    std::size_t firstShownLine(const LineMap& map, std::size_t mapLine) const;
    std::size_t lastShownLine(const LineMap& map, std::size_t mapLine) const;

private:
    std::size_t headerBreaks_ = 0;
    std::size_t mapLines_ = 0;
    std::size_t allBreaks_ = 0;
    // Per block of the map, its first shown line; empty when the lines are the same.
    std::vector<std::size_t> firstShown_;
};

}  // namespace korvel
