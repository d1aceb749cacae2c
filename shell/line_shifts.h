#pragma once

#include <cstddef>
#include <vector>

namespace korvel::shell {

// The editor's lines against the lines of the text as it was decoded, after the user's edits
// added or removed lines: each such edit is kept (where, and how many lines), and a line is
// taken through them one by one. A line split by an edit keeps its place for both parts, and
// lines taken out by an edit go to the line they were joined to. Undo and Redo are edits like
// any other, so undoing an edit undoes its shift.
class LineShifts {
  public:
    // The text is as decoded again.
    void clear() { edits_.clear(); }
    // An edit at line added lines after it (a negative count removed them).
    void edited(std::size_t line, long added);

    // The decoded line that an editor's line is, or is part of.
    std::size_t decodedLine(std::size_t editorLine) const;
    // The editor's line that a decoded line is now.
    std::size_t editorLine(std::size_t decodedLine) const;

  private:
    struct Edit {
        std::size_t line;
        long added;
    };
    std::vector<Edit> edits_;
};

}  // namespace korvel::shell
