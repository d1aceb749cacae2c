#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

namespace korvel::shell {

class SourceMemo;

// View > Byte Offsets: a margin of the editor that shows, beside each line of a decoded script,
// the offset of the block that added it, in 8 hexadecimal digits (more past 4 GiB); a line no
// block added shows nothing. Only the lines on the screen get their text, each time the view
// moves or the text changes, so the margin costs nothing for the lines nobody looks at, however
// long the script.
class OffsetMargin : public QObject {
  public:
    // The block offset of an editor's line, LineMap::kNoBlock for a line no block added.
    using OffsetOfLine = std::function<std::uint64_t(std::size_t)>;

    OffsetMargin(SourceMemo& memo, OffsetOfLine offsetOfLine);

    // Whether the editor shows a decoded script, whose lines have offsets. Called when the
    // editor's text is about to be replaced and once the new one is in.
    void setDecoded(bool decoded);
    void setShown(bool on);
    bool isShown() const { return shown_; }
    // The lines' offsets may have changed (an edit added or removed lines).
    void refill();

    // What the margin shows beside line now: what a person sees there.
    std::string textOf(int line) const;

  private:
    void fill();

    SourceMemo& memo_;
    OffsetOfLine offsetOfLine_;
    bool decoded_ = false;
    bool shown_ = false;
    // The lines the last fill covered; a fill with the same ones and nothing changed is skipped.
    long filledFirst_ = -1;
    long filledLast_ = -1;
};

}  // namespace korvel::shell
