#include "shell/offset_margin.h"

#include <cstdio>

#include "decoder/line_map.h"
#include "shell/source_memo.h"

namespace korvel::shell {
namespace {

// The margin between the line numbers (0) and the fold margin (2).
constexpr int kOffsetMargin = 1;

std::string hexOffset(std::uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace

OffsetMargin::OffsetMargin(SourceMemo& memo, OffsetOfLine offsetOfLine)
    : QObject(&memo), memo_(memo), offsetOfLine_(std::move(offsetOfLine)) {
    memo_.setMarginType(kOffsetMargin, QsciScintilla::TextMargin);
    memo_.setMarginWidth(kOffsetMargin, 0);
    // The view moved or the text changed: the lines on the screen may be others now.
    connect(&memo_, &SourceMemo::SCN_UPDATEUI, this, [this] { fill(); });
    connect(&memo_, &SourceMemo::SCN_PAINTED, this, [this] { fill(); });
    // Zoomed, the digits take another width.
    connect(&memo_, &SourceMemo::SCN_ZOOM, this, [this] {
        if (shown_) setShown(true);
    });
}

void OffsetMargin::setDecoded(bool decoded) {
    // The texts set go with the lines they were set on: the editor's text is replaced whenever
    // the document is, so no clearing is needed (and clearing them all would cost a
    // notification for every line of the text).
    decoded_ = decoded;
    refill();
}

void OffsetMargin::setShown(bool on) {
    shown_ = on;
    if (!on) {
        memo_.setMarginWidth(kOffsetMargin, 0);
        return;
    }
    // Eight digits and a space on either side, in the line numbers' style.
    const long width =
        memo_.SendScintilla(SourceMemo::SCI_TEXTWIDTH,
                            static_cast<unsigned long>(SourceMemo::STYLE_LINENUMBER), " 00000000 ");
    memo_.setMarginWidth(kOffsetMargin, static_cast<int>(width));
    refill();
}

std::string OffsetMargin::textOf(int line) const {
    if (!shown_) return {};
    const long length = memo_.SendScintilla(SourceMemo::SCI_MARGINGETTEXT,
                                            static_cast<unsigned long>(line), static_cast<long>(0));
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    memo_.SendScintilla(SourceMemo::SCI_MARGINGETTEXT, static_cast<unsigned long>(line),
                        text.data());
    return text;
}

void OffsetMargin::refill() {
    filledFirst_ = -1;
    filledLast_ = -1;
    fill();
}

void OffsetMargin::fill() {
    if (!shown_ || !decoded_) return;
    const long firstShown = memo_.SendScintilla(SourceMemo::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = memo_.SendScintilla(SourceMemo::SCI_LINESONSCREEN);
    const long lines = memo_.SendScintilla(SourceMemo::SCI_GETLINECOUNT);
    // Folded blocks hide lines: the screen's rows are counted in shown lines.
    const long first = memo_.SendScintilla(SourceMemo::SCI_DOCLINEFROMVISIBLE,
                                           static_cast<unsigned long>(firstShown));
    const long last = std::min(
        lines - 1, memo_.SendScintilla(SourceMemo::SCI_DOCLINEFROMVISIBLE,
                                       static_cast<unsigned long>(firstShown + onScreen + 1)));
    if (first == filledFirst_ && last == filledLast_) return;
    filledFirst_ = first;
    filledLast_ = last;
    for (long line = first; line <= last; ++line) {
        const std::uint64_t offset = offsetOfLine_(static_cast<std::size_t>(line));
        const std::string text = offset == LineMap::kNoBlock ? std::string() : hexOffset(offset);
        memo_.SendScintilla(SourceMemo::SCI_MARGINSETTEXT, static_cast<unsigned long>(line),
                            text.c_str());
        memo_.SendScintilla(SourceMemo::SCI_MARGINSETSTYLE, static_cast<unsigned long>(line),
                            static_cast<long>(SourceMemo::STYLE_LINENUMBER));
    }
}

}  // namespace korvel::shell
