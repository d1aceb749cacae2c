/*
 * Keeps the editor, the offset margin and the byte pane in step with one decoded script. Caret
 * moves travel from editor line to decoded line to block and end as a highlight in the pane; a
 * click in the pane travels the other way, from byte to line. Edits that add or remove lines are
 * recorded as shifts, so that current line numbers can still be matched with those of the decode.
 * What is visible follows from two things, whether there is a script and which menu items are
 * checked, and update() applies both.
 */
#include "shell/byte_views.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "decoder/line_map.h"
#include "shell/byte_pane.h"
#include "shell/offset_margin.h"
#include "shell/script_map.h"
#include "shell/source_memo.h"

namespace korvel::shell {

// The editor is the parent and deletes this object, while the pane belongs to room, whose area it
// shares with the editor.
ByteViews::ByteViews(SourceMemo& memo, QWidget& room, std::function<void()> relayOut)
    : QObject(&memo),
      memo_(memo),
      relayOut_(std::move(relayOut)),
      margin_(new OffsetMargin(memo,
                               [this](std::size_t line) {
                                   return script_ ? script_->blockOffsetOfEditorLine(
                                                        shifts_.decodedLine(line))
                                                  : korvel::LineMap::kNoBlock;
                               })),
      pane_(new BytePane([this](std::uint64_t offset) { goToByte(offset); }, &room)) {
    setObjectName("ByteViews");
    // The margin asks this object for the lines' offsets, so it goes with it.
    margin_->setParent(this);
    // Without an explicit hide the pane would appear together with its parent, and isHidden(),
    // which the other methods rely on, would not hold.
    pane_->hide();
    // Scrolling alone also raises this signal; only changes of content or selection can move the
    // caret to another line.
    connect(&memo_, &SourceMemo::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (SourceMemo::SC_UPDATE_CONTENT | SourceMemo::SC_UPDATE_SELECTION))
            followCaret();
    });
    connect(
        &memo_, &SourceMemo::SCN_MODIFIED, this,
        [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
            if (type & (SourceMemo::SC_MOD_INSERTTEXT | SourceMemo::SC_MOD_DELETETEXT))
                edited(position, linesAdded);
        });
}

ByteViews::~ByteViews() = default;

void ByteViews::addItems(QMenu& view, QAction* before) {
    QAction* separator = new QAction(&view);
    separator->setSeparator(true);
    separator->setObjectName("ViewN4");
    ByteOffsets1 = new QAction("By&te Offsets", &view);
    ByteOffsets1->setObjectName("ByteOffsets1");
    Bytes1 = new QAction("B&ytes", &view);
    Bytes1->setObjectName("Bytes1");
    // The menu does not take ownership of inserted actions; they are deleted with it because it
    // was given as their parent.
    view.insertActions(before, {separator, ByteOffsets1, Bytes1});
    for (QAction* item : {ByteOffsets1, Bytes1}) {
        item->setCheckable(true);
        item->setChecked(false);
        connect(item, &QAction::toggled, this, [this] { update(); });
    }
    update();
}

// The shifts and the followed line describe the old decode, so they are reset before update()
// looks up the caret's block in the new one.
void ByteViews::setScript(std::shared_ptr<const ScriptMap> script, bool decodeFollows) {
    // The pane lets go of the old map before it goes.
    pane_->setMap(script.get());
    script_ = std::move(script);
    shifts_.clear();
    margin_->setDecoded(script_ != nullptr);
    followedLine_ = -1;
    update(decodeFollows);
}

void ByteViews::update(bool keepLayout) {
    const bool decoded = script_ != nullptr;
    // A script may be set before the menu items exist; addItems calls update() again once they do.
    if (ByteOffsets1 == nullptr) return;
    ByteOffsets1->setEnabled(decoded);
    Bytes1->setEnabled(decoded);
    if (keepLayout) return;
    margin_->setShown(decoded && ByteOffsets1->isChecked());
    const bool paneShown = decoded && Bytes1->isChecked();
    // isHidden() tells the pane's own state. isVisible() would also be false while the window
    // around it is not shown.
    if (paneShown != !pane_->isHidden()) {
        pane_->setVisible(paneShown);
        // Comes after setVisible, since shareRoom() looks at whether the pane is hidden, and
        // before followCaret(), so that scrolling to the block uses the new height.
        relayOut_();
    }
    if (paneShown) {
        followedLine_ = -1;
        followCaret();
    }
}

// Only a change in the number of lines matters here. The followed line is forgotten because the
// same line number may now stand for another decoded line.
void ByteViews::edited(int position, int linesAdded) {
    if (!script_ || linesAdded == 0) return;
    const long line =
        memo_.SendScintilla(SourceMemo::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    shifts_.edited(static_cast<std::size_t>(line), linesAdded);
    margin_->refill();
    followedLine_ = -1;
}

// Takes the pane's width off whatever the editor has now, so a second call without a fresh layout
// would narrow the editor again. In a room 1000 wide, a pane that wants 700 gets 600 and starts at
// x = 400.
void ByteViews::shareRoom() {
    if (pane_->isHidden()) return;
    const QRect room = memo_.geometry();
    // All of its rows where the room allows, but never more than three fifths of the room.
    const int width = std::min(pane_->sizeHint().width(), room.width() * 3 / 5);
    memo_.setGeometry(room.left(), room.top(), room.width() - width, room.height());
    // QRect::right() is the last pixel inside, hence the + 1.
    pane_->setGeometry(room.right() + 1 - width, room.top(), width, room.height());
}

void ByteViews::followCaret() {
    if (!script_ || pane_->isHidden()) return;
    const long position = memo_.SendScintilla(SourceMemo::SCI_GETCURRENTPOS);
    const long line = memo_.SendScintilla(SourceMemo::SCI_LINEFROMPOSITION, position);
    // Moves within a line keep the highlight; -1 matches no line and so forces a new lookup.
    if (line == followedLine_) return;
    followedLine_ = line;
    pane_->highlightBlock(
        script_->blockOfEditorLine(shifts_.decodedLine(static_cast<std::size_t>(line))));
}

void ByteViews::goToByte(std::uint64_t offset) {
    if (!script_) return;
    // A byte may belong to no line; the caret then stays where it is.
    const std::optional<std::size_t> decoded = script_->editorLineOfByte(offset);
    if (!decoded) return;
    const std::optional<std::size_t> line = shifts_.editorLine(*decoded);
    memo_.setCursorPosition(static_cast<int>(*line), 0);
    memo_.ensureLineVisible(static_cast<int>(*line));
    memo_.setFocus();
}

}  // namespace korvel::shell
