#include "shell/line_shifts.h"

namespace korvel::shell {

void LineShifts::edited(std::size_t line, long added) {
    if (added != 0) edits_.push_back({line, added});
}

std::size_t LineShifts::decodedLine(std::size_t editorLine) const {
    std::size_t line = editorLine;
    for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
        if (line <= edit->line) continue;
        if (edit->added > 0) {
            const auto added = static_cast<std::size_t>(edit->added);
            line = line > edit->line + added ? line - added : edit->line;
        } else {
            line += static_cast<std::size_t>(-edit->added);
        }
    }
    return line;
}

std::size_t LineShifts::editorLine(std::size_t decodedLine) const {
    std::size_t line = decodedLine;
    for (const Edit& edit : edits_) {
        if (line <= edit.line) continue;
        if (edit.added > 0) {
            line += static_cast<std::size_t>(edit.added);
        } else {
            const auto removed = static_cast<std::size_t>(-edit.added);
            line = line > edit.line + removed ? line - removed : edit.line;
        }
    }
    return line;
}

}  // namespace korvel::shell
