#pragma once

#include <QObject>
#include <string>

namespace korvel::shell {

class SourceMemo;
struct ScriptMap;

// View > Byte Offsets: a margin of the editor that shows, beside each line of a decoded script,
// the offset of the block that added it, in 8 hexadecimal digits (more past 4 GiB); a line no
// block added shows nothing. Only the lines on the screen get their text, each time the view
// moves or the text changes, so the margin costs nothing for the lines nobody looks at, however
// long the script.
class OffsetMargin : public QObject {
  public:
    explicit OffsetMargin(SourceMemo& memo);

    // The map of the decode the editor shows, or null for a text that was not decoded; it must
    // live until the next call.
    void setMap(const ScriptMap* map);
    void setShown(bool on);
    bool isShown() const { return shown_; }

    // What the margin shows beside line now: what a person sees there.
    std::string textOf(int line) const;

  private:
    void fill();
    void refill();

    SourceMemo& memo_;
    const ScriptMap* map_ = nullptr;
    bool shown_ = false;
    // The lines the last fill covered; a fill with the same ones and nothing changed is skipped.
    long filledFirst_ = -1;
    long filledLast_ = -1;
};

}  // namespace korvel::shell
