#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "shell/text_search.h"

class QMainWindow;

namespace korvel::shell {

class SourceMemo;

// Where the decoder's reports of unknown codes are in a text: each runs from its marker to the
// end of its line, or to the next marker on the same line.
// The first report that starts at or after from.
std::optional<TextRange> nextUnknownReport(std::string_view text, std::size_t from);
// The last report that starts before before.
std::optional<TextRange> previousUnknownReport(std::string_view text, std::size_t before);

// Edit > Next and Previous Unknown Code: selects the report after or before the selection.
// There is no wrapping round: past the last report (or before the first) the selection stays
// and the window's status bar says "No more unknown codes", so the user knows every report
// has been seen; in a text with none it says "No unknown codes".
class UnknownCodeNavigation {
  public:
    UnknownCodeNavigation(QMainWindow& window, SourceMemo& editor);

    void next();
    void previous();

  private:
    void show(std::optional<TextRange> report);

    QMainWindow& window_;
    SourceMemo& editor_;
};

}  // namespace korvel::shell
