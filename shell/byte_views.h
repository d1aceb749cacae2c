#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "shell/line_shifts.h"

class QAction;
class QMenu;

namespace korvel::shell {

class BytePane;
class OffsetMargin;
class SourceMemo;
struct ScriptMap;

// The View menu's two ways to trace a decoded line to its bytes and back: Byte Offsets, a
// margin with each line's block offset, and Bytes, a pane beside the editor with the script's
// bytes, the block of the caret's line highlighted, a click on a byte taking the caret to its
// line. Both are off at the start and there only for a decoded script: for a text file or a new
// document the items are disabled (they keep their check for the next script).
//
// The pane shares the editor's room: the window sizes the editor to all of it and calls
// shareRoom(), which takes the pane's width off the editor's right side while the pane is shown.
class ByteViews : public QObject {
  public:
    // relayOut is called when the pane comes or goes, to lay the window's room out again.
    ByteViews(SourceMemo& memo, QWidget& room, std::function<void()> relayOut);
    ~ByteViews() override;

    // Adds a separator and the two items to view, before the item before (at the end when null).
    void addItems(QMenu& view, QAction* before = nullptr);
    // The decode the editor now shows, or null for a text that was not decoded. Null with a
    // decode to follow, the pane keeps its room, empty, so the editor is not laid out twice.
    void setScript(std::shared_ptr<const ScriptMap> script, bool decodeFollows = false);
    const ScriptMap* script() const { return script_.get(); }
    // Called whenever the window has given the editor all of its room again.
    void shareRoom();

    QAction* ByteOffsets1 = nullptr;
    QAction* Bytes1 = nullptr;
    OffsetMargin& margin() { return *margin_; }
    BytePane& pane() { return *pane_; }

  private:
    void update(bool keepLayout = false);
    void edited(int position, int linesAdded);
    void followCaret();
    void goToByte(std::uint64_t offset);

    SourceMemo& memo_;
    std::function<void()> relayOut_;
    std::shared_ptr<const ScriptMap> script_;
    // The user's edits that added or removed lines since the decode.
    LineShifts shifts_;
    OffsetMargin* margin_;
    BytePane* pane_;
    // The line whose block the pane highlights; -1 for none yet.
    long followedLine_ = -1;
};

}  // namespace korvel::shell
