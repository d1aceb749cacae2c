// Reading constants.ini into the table.
//
// The file is plain text of single-byte characters. A line ends at CR LF or at CR alone; an LF
// on its own is an ordinary character. The first Ctrl-Z ends the file. A useful line is a value
// text, a comma and a name; every other line is skipped without a word.
//
// Whatever the source, a load holds a bounded amount: a line past the length limit is no
// constant, so only the limit of it is kept while the rest is scanned for the line end; and a
// file whose text or entries go past their limits ends the load as too large, as an endless
// source such as /dev/zero must.
//
// A file written where lines end in LF alone is therefore one long line: at most its first
// line becomes an entry, with the rest of the file in its name. The load says so in its
// result, for the front ends to warn; it loads such a file no differently.

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "base/errors.h"
#include "base/file_io.h"
#include "constants/constants_limits.h"
#include "constants/constants_table.h"
#include "constants/value_text.h"

namespace korvel {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = 26;  // Ctrl-Z
constexpr std::size_t kChunkSize = 64 * 1024;

[[noreturn]] void throwTooLarge() { throw Error(std::string(kConstantsFileTooLarge)); }

// Cuts the bytes of a file into lines and adds the entries they define to a table. A line
// that lies whole in one chunk is read where it stands; only one cut by a chunk's end is copied.
class LineReader {
  public:
    explicit LineReader(ConstantsTable& table) : table_(table) {}

    // Takes the next bytes of the file. Returns false once a Ctrl-Z has ended the file.
    bool take(std::string_view bytes);
    // The end of the file, which also ends its last line.
    void finish() { endLine({}); }
    // What the load found so far.
    ConstantsLoad result() const { return {entries_, sawLineFeed_ && !sawCarriageReturn_}; }

  private:
    void takeText(std::string_view text);
    void keep(std::string_view part);
    void endLine(std::string_view last);
    void addLine(std::string_view line);

    ConstantsTable& table_;
    std::string line_;  // the start of a line cut by a chunk's end
    bool lineTooLong_ = false;
    bool afterCarriageReturn_ = false;  // an LF right after a CR belongs to that line end
    bool sawLineFeed_ = false;
    bool sawCarriageReturn_ = false;
    std::size_t textBytes_ = 0;
    std::size_t entries_ = 0;
};

bool LineReader::take(std::string_view bytes) {
    const std::size_t end = bytes.find(kEndOfFile);
    // Only the text before the first Ctrl-Z counts towards the size limit.
    const std::string_view text = bytes.substr(0, end);
    const std::size_t room = kMaxConstantsFileBytes - textBytes_;
    takeText(text.substr(0, room));
    if (text.size() > room) throwTooLarge();
    if (end == std::string_view::npos) return true;
    endLine({});
    return false;
}

void LineReader::takeText(std::string_view text) {
    textBytes_ += text.size();
    // Asked only until the answer is known, so that a large file is not searched twice.
    if (!sawLineFeed_) sawLineFeed_ = text.find(kLineFeed) != std::string_view::npos;
    if (!sawCarriageReturn_)
        sawCarriageReturn_ = text.find(kCarriageReturn) != std::string_view::npos;
    while (!text.empty()) {
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (text.front() == kLineFeed) text.remove_prefix(1);
            continue;
        }
        const std::size_t lineEnd = text.find(kCarriageReturn);
        if (lineEnd == std::string_view::npos) return keep(text);
        endLine(text.substr(0, lineEnd));
        afterCarriageReturn_ = true;
        text.remove_prefix(lineEnd + 1);
    }
}

// Holds part, the start of a line that goes on in the next chunk. A line past the length
// limit is no constant: nothing more of it is held.
void LineReader::keep(std::string_view part) {
    if (lineTooLong_) return;
    if (part.size() > kMaxConstantsLineBytes - line_.size()) {
        lineTooLong_ = true;
        line_.clear();
        return;
    }
    line_.append(part);
}

// Ends the line whose text is what keep held and then last.
void LineReader::endLine(std::string_view last) {
    if (line_.empty() && !lineTooLong_) {
        if (last.size() <= kMaxConstantsLineBytes) addLine(last);
        return;
    }
    keep(last);
    if (!lineTooLong_) addLine(line_);
    line_.clear();
    lineTooLong_ = false;
}

// Adds the entry a line defines, if it defines one.
void LineReader::addLine(std::string_view line) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return;
    float value;
    if (!parseValueText(line.substr(0, comma), value)) return;
    if (entries_ == kMaxConstants) throwTooLarge();
    table_.AddConstant(line.substr(comma + 1), value);
    ++entries_;
}

}  // namespace

ConstantsLoad ConstantsTable::LoadConstants() { return LoadConstantsFrom(defaultConstantsPath()); }

ConstantsLoad ConstantsTable::LoadConstantsFrom(const std::string& path) {
    // A FIFO without a writer does not hang the start-up: it reads as an empty file.
    const FileDescriptor file = openForReading(path);
    const auto chunk = std::make_unique<char[]>(kChunkSize);
    LineReader reader(*this);
    for (;;) {
        const ssize_t got = readSome(file.get(), chunk.get(), kChunkSize);
        if (got < 0) throwFileError(errno, path);
        if (got == 0) break;
        if (!reader.take(std::string_view(chunk.get(), static_cast<std::size_t>(got))))
            return reader.result();
    }
    reader.finish();
    return reader.result();
}

}  // namespace korvel
