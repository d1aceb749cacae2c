/*
 * Paints the bytes of the decoded script as a scrolling hexadecimal table and turns clicks back
 * into file offsets. Painting asks for one row at a time; rows are cut from cached pages, and a
 * page not yet cached is read only after the file has passed the comparison with the decode's
 * stamp. A failure on that path ends in a message, which closes the file, empties the cache and is
 * painted in place of the table. The file is open only while the pane is shown, so a map set on a
 * hidden pane is first read when the pane appears. Drawing and hit testing share the same column
 * arithmetic.
 */
#include "shell/byte_pane.h"

#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "shell/file_stamp.h"
#include "shell/script_map.h"
#include "shell/window_font.h"

namespace korvel::shell {
namespace {

constexpr int kBytesPerRow = 16;
// After this many bytes of a row a wider gap, so the eye finds a column.
constexpr int kHalfRow = 8;
// The file is read in pages this large; a few of them stay.
constexpr std::uint64_t kPageSize = 64 * 1024;
// At 64 KiB a page this bounds the cache to 512 KiB, whatever the size of the script.
constexpr std::size_t kPagesKept = 8;
// Characters from the left edge to the first byte (after the offset), and between the
// hexadecimal bytes and their characters.
constexpr int kGapAfterOffset = 2;
constexpr int kGapBeforeCharacters = 1;

// The block's header, then its members in two alternating shades; sub-members in the same two,
// lighter, so a composite and what belongs to it read as one.
const QColor kHeaderShade(0xF4, 0xC7, 0x8E);
const QColor kMemberShades[] = {QColor(0xA9, 0xCF, 0xF0), QColor(0xB9, 0xE0, 0x9B)};
const QColor kSubMemberShades[] = {QColor(0xD2, 0xE6, 0xF8), QColor(0xDA, 0xF0, 0xC8)};

// The path is kept as raw bytes, so it is decoded with the file system's encoding before Qt splits
// off the last component for the messages.
QString nameOf(const std::string& path) {
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
}

// One character for each byte keeps the columns aligned: 0x20 to 0x7E stand for themselves, the
// rest become a dot. The parameter is unsigned so that bytes from 0x80 up cannot turn negative and
// compare below 0x20.
char shownCharacter(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
}

}  // namespace

BytePane::BytePane(ByteClicked clicked, QWidget* parent)
    : QAbstractScrollArea(parent), clicked_(std::move(clicked)) {
    setObjectName("BytePane");
    // The whole layout is counted in characters of one width, that of '0', so a proportional font
    // would break the columns and the hit testing.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kWindowFontPixels);
    setFont(font);
    // The keys stay with the editor; a click only moves its caret.
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

BytePane::~BytePane() = default;

// The highlight goes too, since its offsets belong to the old map. A hidden pane only keeps the
// pointer; showEvent opens the file later.
void BytePane::setMap(const ScriptMap* map) {
    map_ = map;
    highlight_.reset();
    release();
    message_.clear();
    if (isVisible()) reopen();
    viewport()->update();
}

// Leaves message_ and highlight_ alone: showMessage sets its text after this call, and a highlight
// must outlive hiding the pane. With size_ at 0 the scroll range shrinks to nothing, so the scroll
// position is lost as well.
void BytePane::release() {
    file_.close();
    readable_ = false;
    size_ = 0;
    pages_.clear();
    pageOrder_.clear();
    updateScrollRange();
}

void BytePane::showMessage(const QString& message) {
    release();
    message_ = message;
    viewport()->update();
}

// Ends in one of three states: bytes readable, a message shown, or, without a map, an empty pane.
// The early returns leave readable_ false, as release() set it.
void BytePane::reopen() {
    release();
    message_.clear();
    if (map_ == nullptr) return;
    const QString name = nameOf(map_->path);
    if (!map_->stamp) {
        showMessage(name + " is not a regular file, so its bytes cannot be read again.");
        return;
    }
    FileDescriptor file;
    if (const int error = openForReading(map_->path, file); error != 0) {
        if (error == ENOENT || error == ENOTDIR) {
            showMessage(name + " is no longer there: it was moved or deleted since it was " +
                        "decoded. Open it again to see its bytes.");
        } else {
            showMessage(name + " cannot be read again: " +
                        QString::fromLocal8Bit(std::strerror(error)) + ".");
        }
        return;
    }
    // The descriptor has to be in file_ before the check, because the check takes a stamp of file_
    // itself.
    file_ = std::move(file);
    if (!stillTheDecodedFile()) return;
    readable_ = true;
    size_ = map_->stamp->size;
    updateScrollRange();
    // A highlight set while nothing could be read has no parts yet. They are worked out only now,
    // because bytesAt needs both readable_ and size_.
    if (highlight_) {
        const std::uint64_t start = highlight_->start;
        highlight_->parts = blockLayout(bytesAt(start, highlight_->end - start));
    }
}

// Needs a map that has a stamp and an open file_; reopen establishes both. When it returns false
// the file is already closed and the cache empty, because showMessage releases them.
bool BytePane::stillTheDecodedFile() {
    const QString name = map_ ? nameOf(map_->path) : QString();
    const FileLook look = lookAt(map_->path);
    if (look.missing) {
        showMessage(name + " is no longer there: it was moved or deleted since it was decoded. " +
                    "Open it again to see its bytes.");
        return false;
    }
    const std::optional<FileStamp> open = FileStamp::of(file_.get());
    // Both the path and the open descriptor must match. If another file was put in place under the
    // same name, the descriptor still refers to the old one and would match by itself.
    if (!look.stamp || !open || *look.stamp != *map_->stamp || *open != *map_->stamp) {
        showMessage(name + " has changed since it was decoded. Open it again to see its bytes.");
        return false;
    }
    return true;
}

// Returns null after a failure, with the message already set. The pointer stays good only until
// the page is evicted or the file released, so callers copy from it before asking for another
// page. The index must lie within the file, or size_ - start would wrap around; bytesAt ensures
// that.
const std::string* BytePane::page(std::uint64_t index) {
    if (const auto found = pages_.find(index); found != pages_.end()) return &found->second;
    if (!readable_ || !stillTheDecodedFile()) return nullptr;
    const std::uint64_t start = index * kPageSize;
    // The last page is cut to the file's end: of 100000 bytes, page 1 starts at 65536 and holds
    // 34464.
    std::string bytes(static_cast<std::size_t>(std::min(kPageSize, size_ - start)), '\0');
    std::size_t got = 0;
    // pread may deliver less than asked, so the loop goes on until the page is full.
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file_.get(), bytes.data() + got, bytes.size() - got,
                                  static_cast<off_t>(start + got));
        // Zero means the file ended before the size in the stamp; errno says nothing then, so the
        // message leaves the reason out.
        if (n <= 0) {
            showMessage(nameOf(map_->path) + " cannot be read again" +
                        (n < 0 ? ": " + QString::fromLocal8Bit(std::strerror(errno)) : QString()) +
                        ".");
            return nullptr;
        }
        got += static_cast<std::size_t>(n);
    }
    // The page read longest ago goes first. A cache hit does not move a page back in the queue.
    // pages_ and pageOrder_ must keep holding the same indexes.
    if (pageOrder_.size() == kPagesKept) {
        pages_.erase(pageOrder_.front());
        pageOrder_.pop_front();
    }
    pageOrder_.push_back(index);
    return &pages_.emplace(index, std::move(bytes)).first->second;
}

// Joins pieces across page borders: 20 bytes from offset 65530 are 6 from the end of page 0 and 14
// from the start of page 1. A failed page discards what was gathered, so callers never get a
// partly read run.
std::string BytePane::bytesAt(std::uint64_t offset, std::size_t count) {
    std::string bytes;
    while (bytes.size() < count && offset < size_) {
        const std::string* read = page(offset / kPageSize);
        if (read == nullptr) return {};
        const std::size_t at = static_cast<std::size_t>(offset % kPageSize);
        const std::size_t n = std::min(count - bytes.size(), read->size() - at);
        bytes.append(*read, at, n);
        offset += n;
    }
    return bytes;
}

// Works while the pane is hidden or unreadable too: start and end come from the map, and reopen
// fills in the parts later.
void BytePane::highlightBlock(std::optional<std::size_t> index) {
    if (!index || map_ == nullptr) {
        if (highlight_) viewport()->update();
        highlight_.reset();
        return;
    }
    Highlight highlight;
    highlight.start = map_->lines.blocks()[*index].offset;
    highlight.end = map_->lines.blockEnd(*index);
    if (readable_)
        highlight.parts = blockLayout(bytesAt(highlight.start, highlight.end - highlight.start));
    // Only a different block scrolls the pane, so highlighting the same one again leaves the place
    // the user scrolled to.
    const bool moved = !highlight_ || highlight_->start != highlight.start;
    highlight_ = std::move(highlight);
    if (moved) scrollToOffset(highlight_->start);
    viewport()->update();
}

// The first part that contains the byte decides. With a 9-byte header and then members of 4 and 2
// bytes, byte 10 of the block falls in the first member and takes shade 1, byte 13 in the second
// and takes shade 0.
std::optional<QColor> BytePane::shadeOf(std::uint64_t offset) const {
    if (!highlight_ || offset < highlight_->start || offset >= highlight_->end) return std::nullopt;
    const std::uint64_t at = offset - highlight_->start;
    // The parts are in order; a block of a few hundred bytes has a few dozen.
    int member = 0;
    for (const BlockPart& part : highlight_->parts) {
        if (part.kind != BlockPart::Kind::kHeader) ++member;
        if (at < part.offset || at >= part.offset + part.size) continue;
        if (part.kind == BlockPart::Kind::kHeader) return kHeaderShade;
        return part.subMember ? kSubMemberShades[member % 2] : kMemberShades[member % 2];
    }
    // Bytes of the block that no part covers, which includes the case of no parts, still show as
    // highlighted.
    return kMemberShades[0];
}

// Layout ------------------------------------------------------------------------------------

int BytePane::rowHeight() const { return fontMetrics().height(); }

int BytePane::charWidth() const { return fontMetrics().horizontalAdvance(QLatin1Char('0')); }

// At least 8 digits, more only when the size needs them: a file of 4 GiB gets 9. The loop stops at
// 16, so the shift stays below 64 bits.
int BytePane::offsetDigits() const {
    int digits = 8;
    while (digits < 16 && (size_ >> (4 * digits)) != 0) ++digits;
    return digits;
}

// Each byte takes three characters, two digits and a space, and the second half of the row moves
// one further. With 8 offset digits, column 0 starts at character 10, column 7 at 31 and column 8
// at 35.
int BytePane::hexX(int column) const {
    return charWidth() *
               (offsetDigits() + kGapAfterOffset + column * 3 + (column >= kHalfRow ? 1 : 0)) -
           horizontalScrollBar()->value();
}

// The extra 1 is the wider gap in the middle of the hexadecimal part. With 8 offset digits the
// characters start at 60.
int BytePane::charX(int column) const {
    return charWidth() * (offsetDigits() + kGapAfterOffset + kBytesPerRow * 3 + 1 +
                          kGapBeforeCharacters + column) -
           horizontalScrollBar()->value();
}

QSize BytePane::sizeHint() const {
    const int characters = offsetDigits() + kGapAfterOffset + kBytesPerRow * 3 + 1 +
                           kGapBeforeCharacters + kBytesPerRow + 1;
    return {characters * charWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
            QAbstractScrollArea::sizeHint().height()};
}

// Must run after each change of size_ or of the viewport. The range is in rows, not pixels: 33
// bytes make 3 rows, and the last position puts the last row at the bottom of the viewport.
void BytePane::updateScrollRange() {
    const std::uint64_t rows = (size_ + kBytesPerRow - 1) / kBytesPerRow;
    const int visible = std::max(1, viewport()->height() / rowHeight());
    const std::uint64_t most = rows > static_cast<std::uint64_t>(visible) ? rows - visible : 0;
    // Scroll bars count in int, so the row number is capped before the cast.
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(most, INT32_MAX)));
    verticalScrollBar()->setPageStep(visible);
    // Takes off again what sizeHint adds for the scroll bar and frame, which leaves the width of
    // the text alone.
    const int contentWidth =
        sizeHint().width() - verticalScrollBar()->sizeHint().width() - 2 * frameWidth();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void BytePane::scrollToOffset(std::uint64_t offset) {
    const auto row = static_cast<int>(std::min<std::uint64_t>(offset / kBytesPerRow, INT32_MAX));
    const int first = verticalScrollBar()->value();
    const int visible = std::max(1, viewport()->height() / rowHeight());
    // A row already on the screen stays where it is; another comes a third of the way down.
    if (row >= first && row < first + visible) return;
    // With 30 rows visible, row 100 gives position 90 and so appears as the eleventh row. The
    // scroll bar itself limits the value to its range.
    verticalScrollBar()->setValue(std::max(0, row - visible / 3));
}

// The inverse of hexX and charX: it tries each column's two cells in turn. The vertical scroll
// value is the number of the top row.
std::optional<std::uint64_t> BytePane::byteAt(QPoint point) const {
    if (!readable_ || point.y() < 0) return std::nullopt;
    const std::uint64_t row =
        static_cast<std::uint64_t>(verticalScrollBar()->value()) + point.y() / rowHeight();
    const int width = charWidth();
    for (int column = 0; column < kBytesPerRow; ++column) {
        const int hex = hexX(column);
        const int character = charX(column);
        // Half a character on either side belongs to the cell, so a click between two bytes still
        // finds one; the middle of the wider half-row gap finds none.
        const bool onHex = point.x() >= hex - width / 2 && point.x() < hex + 2 * width + width / 2;
        const bool onCharacter = point.x() >= character && point.x() < character + width;
        if (!onHex && !onCharacter) continue;
        const std::uint64_t offset = row * kBytesPerRow + static_cast<std::uint64_t>(column);
        // The last row may be short, and below it there are no bytes.
        if (offset >= size_) return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

std::optional<QRect> BytePane::byteRect(std::uint64_t offset) const {
    if (!readable_ || offset >= size_) return std::nullopt;
    const std::uint64_t first = static_cast<std::uint64_t>(verticalScrollBar()->value());
    const std::uint64_t row = offset / kBytesPerRow;
    // Counts whole rows only, so a row cut off at the bottom is reported as not on the screen
    // although it is painted.
    const int visible = viewport()->height() / rowHeight();
    if (row < first || row >= first + static_cast<std::uint64_t>(visible)) return std::nullopt;
    const int column = static_cast<int>(offset % kBytesPerRow);
    return QRect(hexX(column), static_cast<int>(row - first) * rowHeight(), 2 * charWidth(),
                 rowHeight());
}

// Events ------------------------------------------------------------------------------------

void BytePane::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Shown again, the file is read again: it may have changed meanwhile.
    reopen();
    // Hiding released the file and with it the scroll position, so the highlighted block has to be
    // brought back into view.
    if (highlight_) scrollToOffset(highlight_->start);
}

void BytePane::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    if (!message_.isEmpty()) message_.clear();
    release();
}

void BytePane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

// Reads while it paints: each row comes through bytesAt, which may load a page or find that the
// file has changed.
void BytePane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    if (!message_.isEmpty()) {
        painter.drawText(area.adjusted(charWidth(), rowHeight(), -charWidth(), 0),
                         Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, message_);
        return;
    }
    if (!readable_) return;
    const int height = rowHeight();
    const int width = charWidth();
    const int ascent = fontMetrics().ascent();
    const std::uint64_t first = static_cast<std::uint64_t>(verticalScrollBar()->value());
    const QColor text = palette().color(QPalette::Text);
    const QColor dim = palette().color(QPalette::PlaceholderText);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int y = 0; y < area.height(); y += height) {
        const std::uint64_t offset =
            (first + static_cast<std::uint64_t>(y / height)) * kBytesPerRow;
        if (offset >= size_) break;
        const std::string row = bytesAt(offset, kBytesPerRow);
        // The read failed in the middle of painting and set a message. Rows already drawn are
        // stale, so another paint is requested, which shows the message alone.
        if (!message_.isEmpty()) {
            viewport()->update();
            return;
        }
        painter.setPen(dim);
        // Comes out as minus the horizontal scroll value, so the offsets scroll sideways together
        // with the bytes.
        painter.drawText(hexX(0) - width * (offsetDigits() + kGapAfterOffset), y + ascent,
                         QString("%1").arg(offset, offsetDigits(), 16, QLatin1Char('0')).toUpper());
        for (int column = 0; column < static_cast<int>(row.size()); ++column) {
            const auto byte = static_cast<unsigned char>(row[static_cast<std::size_t>(column)]);
            if (const std::optional<QColor> shade =
                    shadeOf(offset + static_cast<std::uint64_t>(column))) {
                // Across the gap to the next byte of the same shade, so a part reads as one run.
                painter.fillRect(hexX(column), y, 3 * width, height, *shade);
                painter.fillRect(charX(column), y, width, height, *shade);
            }
            painter.setPen(text);
            const char hex[] = {kDigits[byte >> 4], kDigits[byte & 0xF], '\0'};
            painter.drawText(hexX(column), y + ascent, QString::fromLatin1(hex));
            painter.drawText(charX(column), y + ascent, QString(QLatin1Char(shownCharacter(byte))));
        }
    }
}

void BytePane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const std::optional<std::uint64_t> offset = byteAt(event->position().toPoint()))
        clicked_(*offset);
}

}  // namespace korvel::shell
