/*
 * Finds the decoder's markers in the editor's bytes and selects one report at a time. A step
 * starts from an edge of the current selection, so no other position is kept between steps. Both
 * search functions widen the marker they hit into a whole report, which show then selects or, when
 * there is none, answers with a status message.
 */
#include "shell/unknown_code_navigation.h"

#include <QMainWindow>
#include <QStatusBar>

#include "decoder/decompile.h"
#include "shell/source_memo.h"
#include "shell/text_view.h"

namespace korvel::shell {
namespace {

// How long the status bar keeps its message.
constexpr int kMessageMs = 5000;

const TextSearch& markerSearch() {
    static const TextSearch search(kUnknownCodeMarker, SearchOptions{.matchCase = true});
    return search;
}

TextRange reportAt(std::string_view text, TextRange marker) {
    std::size_t end = text.find_first_of("\r\n", marker.end);
    if (end == std::string_view::npos) end = text.size();
    // Cutting the text at the line's end keeps markers of later lines out, and starting the piece
    // at 0 keeps its offsets valid for the whole text. With markers at 10 and 30 on one line, the
    // first report runs from 10 to 30.
    if (const auto next = markerSearch().forward(text.substr(0, end), marker.end))
        end = next->start;
    return {marker.start, end};
}

}  // namespace

std::optional<TextRange> nextUnknownReport(std::string_view text, std::size_t from) {
    const std::optional<TextRange> marker = markerSearch().forward(text, from);
    if (!marker) return std::nullopt;
    return reportAt(text, *marker);
}

std::optional<TextRange> previousUnknownReport(std::string_view text, std::size_t before) {
    const std::optional<TextRange> marker = markerSearch().backward(text, before);
    if (!marker) return std::nullopt;
    return reportAt(text, *marker);
}

UnknownCodeNavigation::UnknownCodeNavigation(QMainWindow& window, SourceMemo& editor)
    : window_(window), editor_(editor) {}

void UnknownCodeNavigation::next() {
    show(nextUnknownReport(editor_.bytes(), selectedRange(editor_).end));
}

void UnknownCodeNavigation::previous() {
    show(previousUnknownReport(editor_.bytes(), selectedRange(editor_).start));
}

void UnknownCodeNavigation::show(std::optional<TextRange> report) {
    if (report) {
        selectAndReveal(editor_, *report);
        // A message from an earlier step is out of date; the status bar is only made for one.
        if (auto* bar = window_.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->clearMessage();
        return;
    }
    // A search from 0 tells a text without reports from one where the steps have run out.
    const bool none = !nextUnknownReport(editor_.bytes(), 0);
    window_.statusBar()->showMessage(none ? "No unknown codes" : "No more unknown codes",
                                     kMessageMs);
}

}  // namespace korvel::shell
