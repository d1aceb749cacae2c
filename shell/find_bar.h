#pragma once

#include <cstddef>
#include <string>

#include "shell/editor_bar.h"
#include "shell/text_search.h"

class QCheckBox;
class QPushButton;

namespace korvel::shell {

// Find and replace in the editor, in a bar under it. The pattern is bytes, matched byte for
// byte (see SearchOptions for what Match case and Whole word change); typing in its box
// searches as it goes, from the start of the selection, so that each further character keeps
// the match where it is while it still fits. What was found is selected and scrolled into
// view; the bar says when nothing was found (its box turns pale red) and when a search went
// round the end of the text.
class FindBar : public EditorBar {
  public:
    FindBar(SourceMemo& editor, QWidget* parent, std::function<void()> layoutChanged);

    // Shows the bar, with or without its replace row, and puts the focus into the pattern's
    // box, filled with the selected text when that is part of one line.
    void openFind();
    void openReplace();
    // The next or previous match from the selection; with no pattern yet, the bar opens for
    // one. Leaves the focus where it is.
    void findNext();
    void findPrevious();
    // Replaces the selection when it is a match, then finds the next one.
    void replaceOne();
    // Replaces every match in the text, as one step of Undo.
    void replaceAll();

  protected:
    void enterPressed(bool shift) override;

  private:
    enum class Direction { kForward, kBackward };

    void open(bool withReplace);
    void showReplaceRow(bool shown);
    TextSearch currentSearch() const;
    bool hasPattern() const;
    // Searches from from in the direction, wrapping round the end when the box says so.
    void find(Direction direction, std::size_t from);
    void searchAsTyped();

    QLineEdit* findText_;
    QPushButton* previous_;
    QPushButton* next_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QCheckBox* wrapAround_;
    QWidget* replaceLabel_;
    QLineEdit* replaceText_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
};

}  // namespace korvel::shell
