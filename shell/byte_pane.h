#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "decoder/block_layout.h"

namespace korvel::shell {

struct ScriptMap;

// View > Bytes: the bytes of the decoded script, beside the editor, 16 to a row: the offset of
// the row, the bytes in hexadecimal and as characters. The block of the editor's line is
// highlighted, its 9-byte header and each of its members in a shade of their own; a click on a
// byte asks for the line it belongs to.
//
// The pane reads the script again, by pages and only those it paints, so the largest script
// costs no more than a small one. The decode's stamp of the file (which file, its size and time
// of change) is checked whenever the file is opened and before each page is read: a script that
// changed or went away since the decode shows a message instead of bytes that are not the
// decoded ones.
class BytePane : public QAbstractScrollArea {
  public:
    // A byte was clicked: the offset of the byte.
    using ByteClicked = std::function<void(std::uint64_t)>;

    BytePane(ByteClicked clicked, QWidget* parent = nullptr);
    ~BytePane() override;

    // The decode whose bytes to show, or null; it must live until the next call. Reads the file
    // again when the pane is shown.
    void setMap(const ScriptMap* map);
    // Highlights block index of the map, scrolled into view; nothing highlighted when empty.
    void highlightBlock(std::optional<std::size_t> index);

    // The highlighted bytes, from the block's code byte to its end, and how they are told
    // apart (offsets in the parts from the block's start).
    struct Highlight {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::vector<BlockPart> parts;
    };
    const std::optional<Highlight>& highlight() const { return highlight_; }
    // The message shown in place of the bytes; empty while the bytes are shown.
    const QString& message() const { return message_; }
    // Where the byte at offset is drawn in hexadecimal, in the viewport's coordinates; empty
    // when it is not on the screen.
    std::optional<QRect> byteRect(std::uint64_t offset) const;

    QSize sizeHint() const override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // Opens the script again and checks it is the one decoded; shows the message if not.
    void reopen();
    // Closes the file and drops what was read of it.
    void release();
    void showMessage(const QString& message);
    // Whether the open file is still the decoded one; shows the message when not.
    bool stillTheDecodedFile();
    // The bytes from offset on, at most count of them, from the pages read (reading the page
    // they are on when needed); fewer at the end of the file, none when it cannot be read.
    std::string bytesAt(std::uint64_t offset, std::size_t count);
    const std::string* page(std::uint64_t index);

    void updateScrollRange();
    void scrollToOffset(std::uint64_t offset);
    int rowHeight() const;
    int charWidth() const;
    int offsetDigits() const;
    // The x of the hexadecimal cell of column (0 to 15), and of its character.
    int hexX(int column) const;
    int charX(int column) const;
    // The byte under a point of the viewport.
    std::optional<std::uint64_t> byteAt(QPoint point) const;
    // The shade of the byte at offset: none outside the highlight.
    std::optional<QColor> shadeOf(std::uint64_t offset) const;

    ByteClicked clicked_;
    const ScriptMap* map_ = nullptr;
    FileDescriptor file_;
    std::uint64_t size_ = 0;
    bool readable_ = false;
    QString message_;
    std::optional<Highlight> highlight_;
    // The pages read, the last read at the back; a few are kept.
    std::map<std::uint64_t, std::string> pages_;
    std::deque<std::uint64_t> pageOrder_;
};

}  // namespace korvel::shell
