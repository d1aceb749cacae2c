/*
 * Searches the editor's bytes and replaces in them. The buttons, Enter and typing in the pattern's
 * box lead to find(), which builds a new TextSearch from the boxes, then selects the match or says
 * that there is none. No search position is stored: the editor's selection is the state carried
 * from one search to the next, and each caller picks its start or end to search from. Replacements
 * go through replaceRange() inside an UndoStep, and work on offsets taken before the text changes.
 */
#include "shell/find_bar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "shell/source_memo.h"
#include "shell/text_view.h"

namespace korvel::shell {
namespace {

QString replacedMessage(std::size_t count) {
    return QString("Replaced %1 %2").arg(count).arg(count == 1 ? "occurrence" : "occurrences");
}

// Works on Scintilla's target, not on the selection. The length is passed along, so a zero byte in
// with does not end it, and an empty with deletes the range.
void replaceRange(SourceMemo& editor, TextRange range, const std::string& with) {
    editor.SendScintilla(SourceMemo::SCI_SETTARGETRANGE, static_cast<unsigned long>(range.start),
                         static_cast<long>(range.end));
    editor.SendScintilla(SourceMemo::SCI_REPLACETARGET, static_cast<uintptr_t>(with.size()),
                         with.data());
}

// Groups the changes made while it lives into one step of Undo.
class UndoStep {
  public:
    explicit UndoStep(SourceMemo& editor) : editor_(editor) {
        editor_.SendScintilla(SourceMemo::SCI_BEGINUNDOACTION);
    }
    // A copy would end the undo group a second time.
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    // Ending the group here keeps begin and end paired even when a replacement leaves by an
    // exception.
    ~UndoStep() { editor_.SendScintilla(SourceMemo::SCI_ENDUNDOACTION); }

  private:
    SourceMemo& editor_;
};

}  // namespace

FindBar::FindBar(SourceMemo& editor, QWidget* parent, std::function<void()> layoutChanged)
    : EditorBar(editor, parent, std::move(layoutChanged)) {
    setObjectName("FindBar");
    auto* findLabel = new QLabel("Find:", this);
    findText_ = new QLineEdit(this);
    findText_->setObjectName("FindText");
    acceptBytesOnly(findText_);
    findLabel->setBuddy(findText_);
    previous_ = new QPushButton("Pre&vious", this);
    previous_->setObjectName("FindPreviousButton");
    next_ = new QPushButton("&Next", this);
    next_->setObjectName("FindNextButton");
    matchCase_ = new QCheckBox("Match &case", this);
    matchCase_->setObjectName("MatchCase");
    wholeWord_ = new QCheckBox("Whole &word", this);
    wholeWord_->setObjectName("WholeWord");
    wrapAround_ = new QCheckBox("Wra&p around", this);
    wrapAround_->setObjectName("WrapAround");
    wrapAround_->setChecked(true);
    message()->setObjectName("FindMessage");
    closeButton()->setObjectName("CloseFindBar");

    auto* replaceLabel = new QLabel("Replace with:", this);
    replaceLabel_ = replaceLabel;
    replaceText_ = new QLineEdit(this);
    replaceText_->setObjectName("ReplaceText");
    acceptBytesOnly(replaceText_);
    replaceLabel->setBuddy(replaceText_);
    replace_ = new QPushButton("&Replace", this);
    replace_->setObjectName("ReplaceButton");
    replaceAll_ = new QPushButton("Replace &All", this);
    replaceAll_->setObjectName("ReplaceAllButton");

    // Row 0 holds the search and row 1 the replacement. The message and the close button come from
    // the base class and are only placed here.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findText_, 0, 1);
    grid->addWidget(previous_, 0, 2);
    grid->addWidget(next_, 0, 3);
    grid->addWidget(matchCase_, 0, 4);
    grid->addWidget(wholeWord_, 0, 5);
    grid->addWidget(wrapAround_, 0, 6);
    grid->addWidget(message(), 0, 7);
    grid->addWidget(closeButton(), 0, 8);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceText_, 1, 1);
    grid->addWidget(replace_, 1, 2);
    grid->addWidget(replaceAll_, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(7, 1);
    // Hidden explicitly, because showing the bar would otherwise show these children with it.
    showReplaceRow(false);
    // Clicking an option or a button leaves the focus in the box being typed into.
    for (QWidget* control : std::initializer_list<QWidget*>{
             previous_, next_, matchCase_, wholeWord_, wrapAround_, replace_, replaceAll_})
        control->setFocusPolicy(Qt::TabFocus);

    // textEdited reports only the user's own edits, so the setText() in open() starts no search.
    connect(findText_, &QLineEdit::textEdited, this, [this] { searchAsTyped(); });
    // Wrap around is left out because it does not change what matches; find() reads it at the next
    // search.
    for (QCheckBox* option : {matchCase_, wholeWord_})
        connect(option, &QCheckBox::toggled, this, [this] { searchAsTyped(); });
    connect(previous_, &QPushButton::clicked, this, [this] { findPrevious(); });
    connect(next_, &QPushButton::clicked, this, [this] { findNext(); });
    connect(replace_, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(replaceAll_, &QPushButton::clicked, this, [this] { replaceAll(); });
}

void FindBar::openFind() { open(false); }

void FindBar::openReplace() { open(true); }

void FindBar::open(bool withReplace) {
    // The row is settled before showBar(), which has the window make room for the bar at its
    // present height.
    showReplaceRow(withReplace);
    showBar();
    const TextRange selected = selectedRange(editor_);
    const std::string_view chosen =
        editor_.bytes().substr(selected.start, selected.end - selected.start);
    // An empty selection, or one with a line break in it, leaves the earlier pattern in the box.
    // Latin-1 turns each byte into the character of the same value, the form in which the box
    // holds its bytes.
    if (!chosen.empty() && chosen.find_first_of("\r\n") == std::string_view::npos) {
        findText_->setText(
            QString::fromLatin1(chosen.data(), static_cast<qsizetype>(chosen.size())));
    }
    // Takes away the message and colour of an earlier search, since setText() did not start a new
    // one.
    say(findText_, QString(), false);
    findText_->setFocus();
    findText_->selectAll();
}

void FindBar::showReplaceRow(bool shown) {
    for (QWidget* part : {replaceLabel_, static_cast<QWidget*>(replaceText_),
                          static_cast<QWidget*>(replace_), static_cast<QWidget*>(replaceAll_)})
        part->setVisible(shown);
}

TextSearch FindBar::currentSearch() const {
    return TextSearch(bytesOf(findText_),
                      SearchOptions{matchCase_->isChecked(), wholeWord_->isChecked()});
}

bool FindBar::hasPattern() const { return !findText_->text().isEmpty(); }

void FindBar::findNext() {
    if (!hasPattern()) {
        // The replace row stays only if the bar is open with it. The box keeps its own shown state
        // while the bar around it is hidden, so both are asked.
        open(!replaceText_->isHidden() && !isHidden());
        return;
    }
    showBar();
    // From the end of the selection, so that the match already selected is not found again.
    find(Direction::kForward, selectedRange(editor_).end);
}

void FindBar::findPrevious() {
    if (!hasPattern()) {
        open(!replaceText_->isHidden() && !isHidden());
        return;
    }
    showBar();
    find(Direction::kBackward, selectedRange(editor_).start);
}

void FindBar::searchAsTyped() {
    // An emptied box clears the message and leaves the selection where it was.
    if (!hasPattern()) {
        say(findText_, QString(), false);
        return;
    }
    // In "xab", typing "a" selects 1 to 2; adding "b" searches from 1 again and selects 1 to 3. A
    // search from the end, 2, would miss it.
    find(Direction::kForward, selectedRange(editor_).start);
}

void FindBar::find(Direction direction, std::size_t from) {
    const TextSearch search = currentSearch();
    const std::string_view text = editor_.bytes();
    const bool forward = direction == Direction::kForward;
    std::optional<TextRange> found =
        forward ? search.forward(text, from) : search.backward(text, from);
    bool wrapped = false;
    // The second pass runs over the whole text, not just the part before from, so it can come back
    // to the selected match. With a single match at 5 to 8 selected, the search from 8 fails and
    // the one from 0 selects 5 to 8 again, reported as wrapped.
    if (!found && wrapAround_->isChecked()) {
        found = forward ? search.forward(text, 0) : search.backward(text, text.size());
        wrapped = found.has_value();
    }
    // The selection is left alone on failure, so the next search starts from the same place.
    if (!found) {
        say(findText_, "Not found", true);
        return;
    }
    selectAndReveal(editor_, *found);
    say(findText_, wrapped ? (forward ? "Wrapped to the top" : "Wrapped to the bottom") : QString(),
        false);
}

void FindBar::replaceOne() {
    if (!hasPattern()) {
        open(true);
        return;
    }
    const TextSearch search = currentSearch();
    const TextRange selected = selectedRange(editor_);
    std::size_t from = selected.end;
    // A selection that is not a match is left unchanged and only the search runs, so a first press
    // may just select the match that a second one replaces.
    if (search.matches(editor_.bytes(), selected)) {
        const std::string with = bytesOf(replaceText_);
        {
            UndoStep step(editor_);
            replaceRange(editor_, selected, with);
        }
        // Searching goes on behind the inserted text, so that it is not matched itself: replacing
        // "a" at 3 with "aa" continues from 5.
        from = selected.start + with.size();
        // Leaves the caret behind the replacement even when find() has no further match to select.
        editor_.SendScintilla(SourceMemo::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(from));
    }
    find(Direction::kForward, from);
}

void FindBar::replaceAll() {
    if (!hasPattern()) {
        open(true);
        return;
    }
    const std::string_view text = editor_.bytes();
    const std::vector<TextRange> found = currentSearch().all(text);
    if (found.empty()) {
        say(findText_, "Not found", true);
        return;
    }
    // One replacement of the stretch from the first match to the end of the last: a single
    // change however many matches there are, so a text of a million of them is replaced as fast
    // as it is copied, and Undo takes it back in one step.
    const std::string with = bytesOf(replaceText_);
    const TextRange stretch{found.front().start, found.back().end};
    std::string replaced;
    // An upper bound, as it also counts the matched bytes that are dropped.
    replaced.reserve(stretch.end - stretch.start + found.size() * with.size());
    std::size_t copied = stretch.start;
    // Copies the text between matches and puts the replacement in place of each match. For "xaya"
    // with "a" replaced by "bb", the matches are 1 to 2 and 3 to 4, the stretch is 1 to 4, and
    // replaced becomes "bbybb". The matches must be in order and must not overlap, or match.start
    // - copied would wrap below zero.
    for (const TextRange& match : found) {
        replaced.append(text.substr(copied, match.start - copied));
        replaced.append(with);
        copied = match.end;
    }
    {
        UndoStep step(editor_);
        replaceRange(editor_, stretch, replaced);
    }
    say(findText_, replacedMessage(found.size()), false);
}

void FindBar::enterPressed(bool shift) {
    // In the replacement's box Enter replaces with or without Shift; elsewhere in the bar Shift
    // turns the search backwards.
    if (focusWidget() == replaceText_) {
        replaceOne();
    } else if (shift) {
        findPrevious();
    } else {
        findNext();
    }
}

}  // namespace korvel::shell
